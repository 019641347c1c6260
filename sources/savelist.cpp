// The save-the-list command: the list as an M3U8 playlist (#EXTM3U, then one absolute path a
// line), at a file chosen in the save dialog, replaced atomically.
#include "playercore.h"
#include "playerview.h"
#include "sessionfile.h"
#include "texts.h"
#include "trackhost.h"
#include "tracksources.h"

#include <QDir>
#include <QFileDialog>

void TrackSources::OnSaveList() {
    const TrackList& list = m_bar.Player().Tracks();
    if (list.IsEmpty())
        return; // the menu item is disabled then; nothing to save
    // Non-native, as the add-files dialog, so that it looks the same everywhere and tests can
    // drive it. It opens where the last dialog or folder scan left the current directory.
    QFileDialog dialog(&m_bar.Window(), QString(), QDir::currentPath(),
                       QString::fromUtf8(texts::kSaveListFilter));
    dialog.setObjectName(QStringLiteral("saveListDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("m3u8"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().front();
    QList<QByteArray> paths;
    paths.reserve(list.Count());
    for (const CTrackEntry& entry : list)
        paths.append(entry.Path());
    // Taken once the dialog has closed: a load may have added tracks while it was open.
    QString reason;
    if (sessionfile::Save(chosen, sessionfile::FormatPlaylist(paths), reason))
        return;
    PlayerView& view = m_bar.View();
    view.ShowMessage(chosen + QString::fromUtf8(texts::kCannotWriteSuffix) + QLatin1Char('\n') +
                         reason,
                     QString::fromUtf8(texts::kCannotWriteCaption));
}
