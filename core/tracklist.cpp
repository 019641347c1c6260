/*
 * Builds the track list from small entries that only point to their file name and folder run. Each
 * append settles the run before it adds the entry, and the names lie in the text arena or in kept
 * storage. Runs and texts must therefore stay in place while entries exist.
 */
#include "tracklist.h"

const CTrackEntry::Run* TrackList::FolderRun(QByteArrayView folder) {
    if (!m_runs.empty()) {
        // Only the last run is compared, so folders A, A, B, A make three runs.
        const CTrackEntry::Run& last = m_runs.back();
        if (!last.whole && last.folder == folder)
            return &last;
    }
    return &m_runs.emplace_back(CTrackEntry::Run{m_texts.CopyBytes(folder), false});
}

const char* TrackList::CopyName(QByteArrayView fileName) {
    return m_texts.CopyBytes(fileName).data();
}

const CTrackEntry& TrackList::AppendFile(QByteArrayView folder, QByteArrayView fileName) {
    const CTrackEntry::Run* run = FolderRun(folder);
    return m_entries.emplace_back(CopyName(fileName), run);
}

const CTrackEntry& TrackList::AppendFile(QByteArrayView folder, QByteArrayView fileName,
                                         const QByteArray& storage) {
    Q_ASSERT(fileName.data() >= storage.constData() &&
             fileName.data() + fileName.size() < storage.constData() + storage.size() + 1 &&
             fileName.data()[fileName.size()] == '\0');
    // Compares buffer addresses, not contents: names from one storage in a row keep it once. The
    // kept QByteArray shares the buffer, so fileName stays valid.
    if (m_kept.isEmpty() || m_kept.back().constData() != storage.constData())
        m_kept.push_back(storage);
    const CTrackEntry::Run* run = FolderRun(folder);
    return m_entries.emplace_back(fileName.data(), run);
}

const CTrackEntry& TrackList::AppendNamed(QByteArrayView fileName, QByteArrayView path) {
    const CTrackEntry::Run& run =
        m_runs.emplace_back(CTrackEntry::Run{m_texts.CopyBytes(path), true});
    return m_entries.emplace_back(CopyName(fileName), &run);
}

const CTrackEntry* TrackList::Find(int index) const {
    // Callers pass -1 for no track, which gives null.
    if (index < 0 || index >= Count())
        return nullptr;
    return &m_entries[static_cast<std::size_t>(index)];
}

void TrackList::Clear() {
    // The entries refer to the runs and the texts: they go first.
    m_entries.clear();
    m_runs.clear();
    m_kept.clear();
    m_texts.Clear();
}
