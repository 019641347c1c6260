// The add-files command: a multi-selection file-open dialog whose choices (MP3 files and
// playlists) are appended and the last track added played.
#include "localpaths.h"
#include "playercore.h"
#include "texts.h"
#include "trackhost.h"
#include "tracksources.h"

#include <QDir>
#include <QFileDialog>

void TrackSources::OnAddFiles(const QByteArray& startFolder) {
    // The start folder, when it can be entered; otherwise the dialog opens wherever the previous
    // dialog or folder scan left the current directory.
    localpaths::SetCurrentDirectory(startFolder);

    // Non-native so that it looks the same everywhere and can be driven by tests; it has no
    // read-only check box to hide. The selection has no length limit: any number of files may
    // be chosen.
    // The MP3 filter first, as it always was; the playlists' after it.
    QFileDialog dialog(&m_bar.Window(), QString(), QDir::currentPath());
    dialog.setNameFilters({QString::fromUtf8(texts::kAddFilesFilter),
                           QString::fromUtf8(texts::kAddFilesPlaylistFilter)});
    dialog.setObjectName(QStringLiteral("addFilesDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(QStringLiteral("mp3"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return;
    // The dialog shows names that are not UTF-8 with replacement characters; the tracks get the
    // bytes of the files chosen.
    QList<QByteArray> paths;
    for (const QString& shown : chosen)
        paths.push_back(localpaths::AbsoluteFromCurrent(localpaths::FromShownPath(shown)));

    // An accepted dialog leaves the current directory at the folder of the chosen files, where
    // the next dialog opens; the start folder setting is not changed.
    localpaths::SetCurrentDirectory(localpaths::FolderOf(paths.back()));
    // The files chosen are added as chosen, without a look; a playlist among them is read by
    // the loader for its entries, at its place.
    pathresolver::Options options;
    options.files = pathresolver::Files::Unchecked;
    options.playlists = true;
    LoadJob job = AppendingJob(paths, options);
    job.onFinished = [this](const LoadSummary& summary) {
        if (summary.added == 0) {
            ShowNothingAdded(summary);
            return;
        }
        PlayerCore& player = m_bar.Player();
        player.RebuildTrackCombo();
        player.OnPlayShown();
    };
    m_loader.Start(std::move(job));
}
