// The list kept across runs: the bar's state taken as a session at exit, and the saved current
// entry resumed once the saved list is back.
#include "controlids.h"
#include "devicecommands.h"
#include "playercore.h"
#include "playerview.h"
#include "sourceslog.h"
#include "trackhost.h"
#include "tracksources.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace {

using sessionfile::PlayState;

// The index in list of the entry the session's current entry became: the same path, as often
// repeated before it. A path the list holds twice was dropped twice, and both copies are
// restored or both are gone. -1 when it is gone.
int RestoredIndex(const TrackList& list, const sessionfile::Session& session) {
    const QByteArray& path = session.paths[session.current];
    int earlier = 0;
    for (int i = 0; i < session.current; ++i)
        earlier += session.paths[i] == path ? 1 : 0;
    int index = 0;
    for (const CTrackEntry& entry : list) {
        if (entry.HasPath(path) && earlier-- == 0)
            return index;
        ++index;
    }
    return -1;
}

} // namespace

sessionfile::Session TrackSources::CaptureSession() {
    const PlayerCore& player = m_bar.Player();
    sessionfile::Session session;
    session.paths.reserve(player.Tracks().Count());
    for (const CTrackEntry& entry : player.Tracks())
        session.paths.append(entry.Path());
    const CTrackEntry* current = player.Tracks().Find(player.CurrentIndex());
    if (current == nullptr)
        return session;
    session.current = player.CurrentIndex();
    // A current entry whose open failed has no place of its own: the device holds another file.
    if (!current->HasPath(player.OpenedPath()))
        return session;
    if (m_bar.View().IsControlEnabled(IDC_PAUSE))
        session.state = PlayState::Playing;
    else if (player.Paused() == 1)
        session.state = PlayState::Paused;
    session.positionMs = std::max<qint64>(0, player.StatusMs(devicecmd::kStatusPosition));
    return session;
}

void TrackSources::SaveSession(const QString& path) {
    if (m_session) {
        qCInfo(lcSources, "the list kept from the last run was not restored whole yet: kept as it "
                          "was");
        return;
    }
    QString reason;
    if (!sessionfile::Save(path, sessionfile::Format(CaptureSession()), reason))
        qCWarning(lcSources, "the list was not kept for the next start: %s",
                  qUtf8Printable(reason));
}

void TrackSources::RestoreSession(const QString& path, std::function<void(bool added)> done) {
    m_session = sessionfile::Load(path);
    if (!m_session || m_session->paths.isEmpty())
        return;
    LoadRestored(m_session->paths, [done = std::move(done)](const LoadSummary& summary) {
        if (done)
            done(summary.added > 0);
    });
}

bool TrackSources::FinishRestore() {
    const std::optional<sessionfile::Session> session = std::exchange(m_session, std::nullopt);
    AbandonRestore();
    return session && ResumeCurrent(*session);
}

void TrackSources::AbandonRestore() {
    m_restoredPaths.clear();
    m_session.reset();
}

bool TrackSources::ResumeCurrent(const sessionfile::Session& session) {
    if (session.current < 0)
        return false;
    PlayerCore& player = m_bar.Player();
    const int index = RestoredIndex(player.Tracks(), session);
    if (index < 0)
        return false;
    switch (session.state) {
    case PlayState::Playing:
        player.ResumeEntry(index, session.positionMs, false);
        break;
    case PlayState::Paused:
        player.ResumeEntry(index, session.positionMs, true);
        break;
    case PlayState::Stopped:
        // Only shown: ready to be played, as after adding without a play.
        player.EnableTransport(1);
        m_bar.View().EnableControl(IDC_PLAY, false);
        m_bar.View().ComboSetCurSel(index);
        break;
    }
    return true;
}
