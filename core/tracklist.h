#pragma once

#include "textarena.h"
#include "trackentry.h"

#include <QByteArrayView>
#include <QStringView>

#include <deque>

// The ordered, append-only list of tracks. Owns its entries; an entry's index and address never
// change until the whole list is emptied. A large folder makes a long list, so an entry costs no
// allocation of its own: entries sit in blocks and their texts in one arena.
class TrackList {
public:
    // Appends an entry holding copies of the name and the path; returns it.
    const CTrackEntry& Append(QStringView displayName, QByteArrayView path);
    int Count() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    // The entry at 0-based index, or null for any index outside 0 .. Count() - 1.
    const CTrackEntry* Find(int index) const;
    // Removes every entry; every entry, name and path view handed out is invalid from here on.
    void Clear();

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

private:
    // Declared first, so that it outlives the entries that refer to it.
    TextArena m_texts;
    std::deque<CTrackEntry> m_entries;
};
