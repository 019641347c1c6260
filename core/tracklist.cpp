#include "tracklist.h"

const CTrackEntry& TrackList::Append(QStringView displayName, QByteArrayView path) {
    return m_entries.emplace_back(m_texts.CopyText(displayName), m_texts.CopyBytes(path));
}

const CTrackEntry* TrackList::Find(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return &m_entries[static_cast<std::size_t>(index)];
}

void TrackList::Clear() {
    // The entries refer to the texts: they go first.
    m_entries.clear();
    m_texts.Clear();
}
