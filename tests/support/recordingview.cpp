/*
 * Keeps the bar's state in plain members. ComboAddTracks starts at the present item count, so with
 * 2 items and 5 tracks it appends indexes 2 to 4; call ComboResetContent first to rebuild the
 * items of a changed list.
 */
#include "recordingview.h"

#include "tracklist.h"

void RecordingView::ComboAddTracks(const TrackList& list) {
    for (int i = ComboGetCount(); i < list.Count(); ++i)
        m_items.append(list.Find(i)->DisplayName());
}

void RecordingView::ComboResetContent() {
    m_items.clear();
    m_selection = -1;
}

void RecordingView::ComboSetCurSel(int index) {
    m_selection = index >= 0 && index < ComboGetCount() ? index : -1;
}

bool RecordingView::IsControlEnabled(int id) const {
    const auto found = m_enabled.find(id);
    return found == m_enabled.end() || found->second;
}

void RecordingView::ShowMessage(const QString& text, const QString& caption) {
    m_messages.push_back({text, caption, Title()});
}

void RecordingView::ClearHistory() {
    m_titles.clear();
    m_messages.clear();
}
