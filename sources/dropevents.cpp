// Dropped files and folders: local files only, in drop order, anywhere on the bar.
#include "folderloading.h"
#include "localpaths.h"
#include "mp3names.h"
#include "playercore.h"
#include "playerview.h"
#include "trackhost.h"
#include "tracksources.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {

// The local paths of a drag's text/uri-list, in its order, as the file system's bytes (a url
// decoded to text would lose the bytes of a name that is not UTF-8); other urls are left out.
QList<QByteArray> LocalPaths(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls())
        return {};
    return localpaths::LocalFilesOfUriList(mime->data(QStringLiteral("text/uri-list")));
}

// The player only reads the dropped files, so a drop is always taken as a copy: accepting a
// proposed move would let the source delete the user's files once the drop is done. Returns
// false when the source offers neither a copy nor a link.
bool TakeAsCopy(QDropEvent* event) {
    const Qt::DropActions offered = event->possibleActions();
    if (offered.testFlag(Qt::CopyAction))
        event->setDropAction(Qt::CopyAction);
    else if (offered.testFlag(Qt::LinkAction))
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    event->accept();
    return true;
}

} // namespace

int TrackSources::AddDropped(const QList<QByteArray>& paths) {
    PlayerCore& player = m_bar.Player();
    const int first = player.Tracks().Count();
    for (const QByteArray& dropped : paths) {
        const QByteArray path = localpaths::AbsoluteFromCurrent(dropped);
        // Only files become tracks: a folder whose own name ends in ".mp3" could never play.
        if (mp3names::HasMp3Extension(path) && localpaths::IsFile(path))
            player.AddTrack(mp3names::FileNameOf(path), path);
        if (localpaths::IsDirectory(path))
            sources::AppendFolderTracks(player, path);
    }
    return player.Tracks().Count() > first ? first : -1;
}

void TrackSources::OnDropFiles(const QList<QByteArray>& paths) {
    if (AddDropped(paths) >= 0)
        ApplyAfterAdding();
}

void TrackSources::OnOpenFiles(const QList<QByteArray>& paths) {
    const int first = AddDropped(paths);
    if (first < 0)
        return;
    m_bar.View().ComboSetCurSel(first);
    m_bar.Player().OnPlayShown();
}

void TrackSources::OnDragMove(QDragMoveEvent& event) {
    if (LocalPaths(event.mimeData()).isEmpty() || !TakeAsCopy(&event))
        event.ignore();
}

QList<QByteArray> TrackSources::TakeDrop(QDropEvent& event) {
    QList<QByteArray> paths = LocalPaths(event.mimeData());
    if (paths.isEmpty() || !TakeAsCopy(&event)) {
        event.ignore();
        return {};
    }
    return paths;
}
