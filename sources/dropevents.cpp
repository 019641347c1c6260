// Dropped files and folders: local files only, in drop order, anywhere on the bar.
#include "localpaths.h"
#include "playercore.h"
#include "playerview.h"
#include "trackhost.h"
#include "tracksources.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <memory>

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

void TrackSources::OnDropFiles(const QList<QByteArray>& paths) {
    pathresolver::Options options;
    options.folders =
        m_bar.SubfolderMode() == 1 ? folderwalk::Depth::Recursive : folderwalk::Depth::OneLevel;
    options.playlists = true;
    options.enterFolders = true;
    LoadJob job = AppendingJob(paths, options);
    job.onFinished = [this](const LoadSummary& summary) {
        if (summary.added > 0)
            ApplyAfterAdding();
        else
            ShowNothingAdded(summary);
    };
    m_loader.Start(std::move(job));
}

void TrackSources::OnOpenFiles(const QList<QByteArray>& paths) {
    pathresolver::Options options;
    options.folders = folderwalk::Depth::Recursive;
    options.playlists = true;
    options.enterFolders = true;
    LoadJob job = AppendingJob(paths, options);
    // The first track added is where the list stood when the job's first batch came: loads run
    // one after another, so nothing else is appended in between.
    auto first = std::make_shared<int>(-1);
    job.onTracks = [this, first, append = std::move(job.onTracks)](const LoadedTracks& tracks) {
        if (*first < 0)
            *first = m_bar.Player().Tracks().Count();
        append(tracks);
    };
    job.onFinished = [this, first](const LoadSummary& summary) {
        if (*first < 0) {
            ShowNothingAdded(summary);
            return;
        }
        m_bar.View().ComboSetCurSel(*first);
        m_bar.Player().OnPlayShown();
    };
    m_loader.Start(std::move(job));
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
