// Startup folders, the loads they share with drops and opens, and the after-adding rule.
#include "controlids.h"
#include "coretext.h"
#include "playercore.h"
#include "playerview.h"
#include "sourceslog.h"
#include "trackhost.h"
#include "tracksources.h"

#include <QFile>

#include <memory>

TrackSources::TrackSources(TrackHost& bar) : m_bar(bar) {}

LoadJob TrackSources::AppendingJob(const QList<QByteArray>& paths,
                                   const pathresolver::Options& options) {
    LoadJob job;
    job.paths = paths;
    job.options = options;
    job.onTracks = [this](const LoadedTracks& tracks) {
        for (const LoadedTrack& track : tracks)
            AppendTrack(track);
        m_bar.Player().ShowAddedTracks();
    };
    return job;
}

void TrackSources::AppendTrack(const LoadedTrack& track) {
    // The list keeps the batch's storage of the name, not a copy.
    m_bar.Player().AppendTrack(track.folder, track.name, *track.storage);
}

void TrackSources::LoadFolder(const QByteArray& folder, std::function<void(bool added)> done) {
    // An empty setting loads nothing. A missing folder or the path of a file loads nothing
    // either, without a box (the folder may come back, on a disc plugged in later), but with a
    // line that says why its tracks are missing.
    if (folder.isEmpty())
        return;
    pathresolver::Options options;
    options.files = pathresolver::Files::FoldersOnly;
    options.folders =
        m_bar.SubfolderMode() == 1 ? folderwalk::Depth::Recursive : folderwalk::Depth::OneLevel;
    // The current directory follows the last folder scanned; the add-files dialog may open there.
    options.enterFolders = true;
    LoadJob job = AppendingJob({folder}, options);
    auto appended = std::make_shared<bool>(false);
    job.onTracks = [this, appended](const LoadedTracks& tracks) {
        for (const LoadedTrack& track : tracks) {
            // A file of the list restored from the last run is not doubled.
            if (!m_restoredPaths.isEmpty() && m_restoredPaths.contains(track.Path()))
                continue;
            AppendTrack(track);
            *appended = true;
        }
        m_bar.Player().ShowAddedTracks();
    };
    job.onFinished = [done = std::move(done), appended](const LoadSummary& summary) {
        for (const QByteArray& missing : summary.notTaken)
            qCInfo(lcSources, "startup folder %s not loaded: no such folder",
                   qUtf8Printable(QFile::decodeName(missing)));
        if (done)
            done(*appended);
    };
    m_loader.Start(std::move(job));
}

void TrackSources::WhenLoaded(std::function<void()> done) {
    LoadJob job; // no paths: it finishes in its turn, after every load before it
    job.onFinished = [done = std::move(done)](const LoadSummary&) { done(); };
    m_loader.Start(std::move(job));
}

void TrackSources::LoadRestored(const QList<QByteArray>& paths,
                                std::function<void(const LoadSummary&)> done) {
    pathresolver::Options options;
    options.files = pathresolver::Files::AnyExisting;
    LoadJob job = AppendingJob(paths, options);
    // The startup folders' loads, which come after this one, leave these out.
    job.onTracks = [this](const LoadedTracks& tracks) {
        for (const LoadedTrack& track : tracks) {
            m_restoredPaths.insert(track.Path());
            AppendTrack(track);
        }
        m_bar.Player().ShowAddedTracks();
    };
    job.onFinished = std::move(done);
    m_loader.Start(std::move(job));
}

void TrackSources::ShowNothingAdded(const LoadSummary& summary) {
    if (summary.added > 0 || summary.playlists.isEmpty())
        return;
    PlayerView& view = m_bar.View();
    view.ShowMessage(QFile::decodeName(summary.playlists.front()) +
                         view.Text(CoreText::CannotReadSuffix),
                     view.Text(CoreText::CannotReadCaption));
}

void TrackSources::ApplyAfterAdding() {
    PlayerCore& player = m_bar.Player();
    PlayerView& view = m_bar.View();
    if (m_bar.PlayAfterDrop() == 1) {
        player.OnPlayShown(); // the combo box shows the last track appended
        return;
    }
    // A track that plays or is paused goes on: its stop, pause and play stay as they are, so
    // that it can still be stopped, paused or resumed.
    if (view.IsControlEnabled(IDC_PAUSE) || player.Paused() == 1) {
        view.EnableControl(IDC_TRACKS, true);
        view.EnableControl(IDCANCEL, true);
        return;
    }
    player.EnableTransport(1);
    view.EnableControl(IDC_PLAY, false);
}
