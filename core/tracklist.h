#pragma once

#include "textarena.h"
#include "trackentry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <deque>

// The ordered, append-only list of tracks. Owns its entries; an entry's index and address never
// change until the whole list is emptied. A large folder makes a long list, so an entry costs
// no allocation of its own and holds no copy of its texts: entries sit in blocks, the folder of
// consecutive entries is kept once, and a file name is kept where the loader's listing holds it
// (a shared copy of that storage) or else copied into one arena.
class TrackList {
public:
    // Appends the track at folder + fileName (folder empty or ending in "/"), shown by its file
    // name; both are copied.
    const CTrackEntry& AppendFile(QByteArrayView folder, QByteArrayView fileName);
    // The same for a fileName that is a view of storage, zero-terminated there: the list keeps
    // storage (a shared copy) instead of a copy of the name.
    const CTrackEntry& AppendFile(QByteArrayView folder, QByteArrayView fileName,
                                  const QByteArray& storage);
    // Appends the track at path, shown by fileName although path need not end in it.
    const CTrackEntry& AppendNamed(QByteArrayView fileName, QByteArrayView path);
    int Count() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    // The entry at 0-based index, or null for any index outside 0 .. Count() - 1.
    const CTrackEntry* Find(int index) const;
    // Removes every entry; every entry handed out is invalid from here on.
    void Clear();

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

private:
    // The run of the folder given: the last one when it is the same folder, else a new one.
    const CTrackEntry::Run* FolderRun(QByteArrayView folder);
    const char* CopyName(QByteArrayView fileName);

    // Declared first, so that they outlive the entries that refer to them.
    TextArena m_texts;
    QList<QByteArray> m_kept; // the storages whose file names entries point to
    std::deque<CTrackEntry::Run> m_runs;
    std::deque<CTrackEntry> m_entries;
};
