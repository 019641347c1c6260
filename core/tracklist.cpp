#include "tracklist.h"

void TrackList::Append(std::unique_ptr<CTrackEntry> entry) {
    m_entries.push_back(std::move(entry));
}

const CTrackEntry* TrackList::Find(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_entries[static_cast<std::size_t>(index)].get();
}
