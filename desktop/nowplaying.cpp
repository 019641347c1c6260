/*
 * Turns successive reports of the open track into calls on the tooltip setter, the sleep inhibitor
 * and the notifier. Update judges each report against the one kept from the call before. A start
 * reported without tags leaves a notification due, and a later report of the same track sends it
 * once the tags are there.
 */
#include "nowplaying.h"

#include "sleepinhibitor.h"
#include "tracknotifier.h"

#include <utility>

namespace {

using traytooltip::TrackState;

// The index counts too, so one file listed twice makes two tracks.
bool SameTrack(const NowPlaying::Open& one, const NowPlaying::Open& other) {
    return one.index == other.index && one.path == other.path;
}

traytooltip::OpenTrack ShownAs(const NowPlaying::Open& open) {
    const NowPlaying::Tags tags = open.tags.value_or(NowPlaying::Tags{});
    return {tags.artist, tags.title, open.shownName, open.state};
}

} // namespace

NowPlaying::NowPlaying(TrackNotifier& notifier, SleepInhibitor& inhibitor, ToolTipSetter setToolTip,
                       NotifyOn notifyOn)
    : m_notifier(notifier), m_inhibitor(inhibitor), m_setToolTip(std::move(setToolTip)),
      m_notifyOn(std::move(notifyOn)) {}

bool NowPlaying::StartsPlaying(const std::optional<Open>& open) const {
    if (!open || open->state != TrackState::Playing)
        return false;
    // Playing on, or resumed from a pause, the same track has not started.
    return !m_last || !SameTrack(*m_last, *open) || m_last->state == TrackState::Stopped;
}

void NowPlaying::Update(const std::optional<Open>& open) {
    // The setting is read once, at the start; a pause before the tags arrive leaves the flag as it
    // is.
    if (StartsPlaying(open))
        m_notifyDue = m_notifyOn();
    else if (!open || !m_last || !SameTrack(*m_last, *open))
        m_notifyDue = false; // another track, which did not start playing
    // Stored only now, since the tests above need the previous report.
    m_last = open;

    const std::optional<traytooltip::OpenTrack> shown =
        open ? std::optional(ShownAs(*open)) : std::nullopt;
    const QString toolTip = traytooltip::ToolTip(shown);
    if (m_toolTip != toolTip) {
        m_toolTip = toolTip;
        m_setToolTip(toolTip);
    }

    if (open && open->state == TrackState::Playing)
        m_inhibitor.Hold(traytooltip::TrackName(shown->artist, shown->title, shown->shownName));
    else
        m_inhibitor.Release();

    // A due flag implies an open track, as the branch above clears it when open is empty.
    if (m_notifyDue && open->tags) {
        m_notifyDue = false;
        const Tags& tags = *open->tags;
        m_notifier.Show({tags.title.isEmpty() ? open->shownName : tags.title, tags.artist,
                         tags.album, tags.coverPath});
    }
}
