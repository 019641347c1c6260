// The add-files command: a multi-selection file-open dialog whose choices are appended and the
// last of them played.
#include "localpaths.h"
#include "mp3names.h"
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
    QFileDialog dialog(&m_bar.Window(), QString(), QDir::currentPath(),
                       QString::fromUtf8(texts::kAddFilesFilter));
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
    PlayerCore& player = m_bar.Player();
    for (const QByteArray& path : paths)
        player.AddTrack(mp3names::FileNameOf(path), path);
    player.RebuildTrackCombo();
    player.OnPlayShown();
}
