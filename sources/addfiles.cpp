// The add-files command: a multi-selection file-open dialog whose choices are appended and the
// last of them played.
#include "mp3names.h"
#include "playerdialog.h"
#include "texts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

void CPlayerDialog::OnAddFiles() {
    // The start folder, when it can be entered; otherwise the dialog opens wherever the previous
    // dialog or folder scan left the current directory.
    if (!m_lastFolder.isEmpty())
        QDir::setCurrent(m_lastFolder);

    // Non-native so that it looks the same everywhere and can be driven by tests; it has no
    // read-only check box to hide. The selection has no length limit: any number of files may
    // be chosen.
    QFileDialog dialog(this, QString(), QDir::currentPath(),
                       QString::fromUtf8(texts::kAddFilesFilter));
    dialog.setObjectName(QStringLiteral("addFilesDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(QStringLiteral("mp3"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList paths = dialog.selectedFiles();
    if (paths.isEmpty())
        return;

    // Like the platform's dialog, an accepted dialog leaves the current directory at the folder
    // of the chosen files; m_lastFolder is not changed.
    QDir::setCurrent(QFileInfo(paths.back()).absolutePath());
    for (const QString& path : paths)
        AddTrack(mp3names::FileNameOf(path), path);
    RebuildTrackCombo();
    OnPlayShown();
}
