/*
 * Builds a fresh picture of the open track whenever the remote or the tag loader signals, and
 * hands it to NowPlaying. Both signals run the same Update, which reads the current state of each
 * source. No earlier state is kept here to compare with.
 */
#include "nowplayingfeed.h"

#include "mediaremote.h"
#include "playerdialog.h"
#include "tracktagloader.h"

#include <utility>

namespace {

traytooltip::TrackState StateOf(MediaRemote::Status status) {
    switch (status) {
    case MediaRemote::Status::Playing:
        return traytooltip::TrackState::Playing;
    case MediaRemote::Status::Paused:
        return traytooltip::TrackState::Paused;
    case MediaRemote::Status::Stopped:
        break;
    }
    return traytooltip::TrackState::Stopped;
}

} // namespace

// m_nowPlaying is built from the notifier and the inhibitor, so the class must declare both before
// it. The notify mode is asked through a callback, so a changed setting counts without a rebuild.
NowPlayingFeed::NowPlayingFeed(CPlayerDialog& bar, MediaRemote& remote, const TrackTagLoader& tags,
                               QDBusConnection sessionBus, SleepInhibitor::BusOpener systemBus,
                               QObject* parent)
    : QObject(parent), m_remote(remote), m_tags(tags), m_notifier(sessionBus),
      m_inhibitor(sessionBus, std::move(systemBus)),
      m_nowPlaying(
          m_notifier, m_inhibitor, [&bar](const QString& tip) { bar.SetTrayToolTip(tip); },
          [&bar] { return bar.NotifyMode() == 1; }) {
    connect(&remote, &MediaRemote::MayHaveChanged, this, &NowPlayingFeed::Update);
    connect(&tags, &TrackTagLoader::Ready, this, &NowPlayingFeed::Update);
}

void NowPlayingFeed::Update() {
    const MediaRemote::State state = m_remote.Current();
    if (state.trackIndex < 0) {
        m_nowPlaying.Update(std::nullopt);
        return;
    }
    // Tags start out empty: a track whose tags are not read yet goes out without them, and Ready
    // runs Update again.
    NowPlaying::Open open{state.trackIndex, state.path, state.title, StateOf(state.status), {}};
    // The loader may still hold the previous track's tags.
    if (const TrackTagLoader::Result* read = m_tags.Current();
        read != nullptr && read->path == state.path)
        open.tags =
            NowPlaying::Tags{read->tags.title, read->tags.artist, read->tags.album, read->artPath};
    m_nowPlaying.Update(open);
}
