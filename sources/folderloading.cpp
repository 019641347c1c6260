// Startup folders, the folder scan they share with drops, and the after-adding rule.
#include "folderloading.h"

#include "controlids.h"
#include "localpaths.h"
#include "mp3names.h"
#include "playercore.h"
#include "playerview.h"
#include "sourceslog.h"
#include "trackhost.h"
#include "tracksources.h"

#include <QFile>

namespace sources {

bool AppendFolderTracks(PlayerCore& core, const QByteArray& folder) {
    const QByteArray absolute = localpaths::AbsoluteFromCurrent(folder);
    // The current directory follows the last folder scanned; the add-files dialog may open
    // there. The listing itself goes by the folder's path, so a folder that cannot be entered
    // never lists the previous current directory under its own name.
    localpaths::SetCurrentDirectory(absolute);
    bool added = false;
    mp3names::VisitFolder(absolute, [&](QByteArrayView name, QByteArrayView path) {
        // Borrowed, not copied: the track list takes copies of its own.
        core.AddTrack(QByteArray::fromRawData(name.data(), name.size()),
                      QByteArray::fromRawData(path.data(), path.size()));
        added = true;
    });
    return added;
}

} // namespace sources

TrackSources::TrackSources(TrackHost& bar) : m_bar(bar) {}

bool TrackSources::LoadFolder(const QByteArray& folder) {
    // An empty setting loads nothing. A missing folder or the path of a file loads nothing
    // either, without a box (the folder may come back, on a disc plugged in later), but with a
    // line that says why its tracks are missing.
    if (folder.isEmpty())
        return false;
    if (!localpaths::IsDirectory(folder)) {
        qCInfo(lcSources, "startup folder %s not loaded: no such folder",
               qUtf8Printable(QFile::decodeName(folder)));
        return false;
    }
    return sources::AppendFolderTracks(m_bar.Player(), folder);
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
