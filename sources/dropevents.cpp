// Dropped files and folders: local files only, in drop order, anywhere on the bar.
#include "folderloading.h"
#include "localpaths.h"
#include "mp3names.h"
#include "playerdialog.h"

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

int CPlayerDialog::AddDropped(const QList<QByteArray>& paths) {
    const int first = Tracks().Count();
    for (const QByteArray& dropped : paths) {
        const QByteArray path = localpaths::AbsoluteFromCurrent(dropped);
        // Only files become tracks: a folder whose own name ends in ".mp3" could never play.
        if (mp3names::HasMp3Extension(path) && localpaths::IsFile(path))
            AddTrack(mp3names::FileNameOf(path), path);
        if (localpaths::IsDirectory(path))
            sources::AppendFolderTracks(*this, path);
    }
    return Tracks().Count() > first ? first : -1;
}

void CPlayerDialog::OnDropFiles(const QList<QByteArray>& paths) {
    if (AddDropped(paths) >= 0)
        ApplyAfterAdding();
}

void CPlayerDialog::OnOpenFiles(const QList<QByteArray>& paths) {
    const int first = AddDropped(paths);
    if (first < 0)
        return;
    ComboSetCurSel(first);
    OnPlayShown();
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
    const QList<QByteArray> paths = LocalPaths(event->mimeData());
    if (paths.isEmpty() || !TakeAsCopy(event)) {
        event->ignore();
        return;
    }
    OnDropFiles(paths);
}
