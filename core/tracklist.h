#pragma once

#include "trackentry.h"

#include <memory>
#include <vector>

// The ordered, append-only list of tracks. Owns its entries; an entry's index never changes.
class TrackList {
public:
    void Append(std::unique_ptr<CTrackEntry> entry);
    int Count() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    // The entry at 0-based index, or null for any index outside 0 .. Count() - 1.
    const CTrackEntry* Find(int index) const;

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

private:
    std::vector<std::unique_ptr<CTrackEntry>> m_entries;
};
