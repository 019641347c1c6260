// Dropped files and folders: local files only, in drop order, anywhere on the bar.
#include "folderloading.h"
#include "mp3names.h"
#include "playerdialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

// The local paths of a drag's text/uri-list, in its order; other urls are left out.
QStringList LocalPaths(const QMimeData* mime) {
    QStringList paths;
    if (mime == nullptr || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.push_back(url.toLocalFile());
    }
    return paths;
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

void CPlayerDialog::OnDropFiles(const QStringList& paths) {
    bool added = false;
    for (const QString& dropped : paths) {
        const QString path = sources::AbsoluteFromCurrent(dropped);
        const QFileInfo info(path);
        // Only files become tracks: a folder whose own name ends in ".mp3" could never play.
        if (mp3names::HasMp3Extension(path) && info.isFile()) {
            AddTrack(mp3names::FileNameOf(path), path);
            added = true;
        }
        if (info.isDir() && sources::AppendFolderTracks(*this, path))
            added = true;
    }
    if (added)
        ApplyAfterAdding();
}

void CPlayerDialog::dragEnterEvent(QDragEnterEvent* event) {
    if (LocalPaths(event->mimeData()).isEmpty() || !TakeAsCopy(event))
        event->ignore();
}

void CPlayerDialog::dragMoveEvent(QDragMoveEvent* event) {
    if (LocalPaths(event->mimeData()).isEmpty() || !TakeAsCopy(event))
        event->ignore();
}

void CPlayerDialog::dropEvent(QDropEvent* event) {
    const QStringList paths = LocalPaths(event->mimeData());
    if (paths.isEmpty() || !TakeAsCopy(event)) {
        event->ignore();
        return;
    }
    OnDropFiles(paths);
}
