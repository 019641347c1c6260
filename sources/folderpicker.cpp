/*
 * Runs a directory dialog and turns its choice into a path in bytes, giving nothing unless a
 * folder comes out of it.
 */
#include "folderpicker.h"

#include "localpaths.h"

#include <QDir>
#include <QFileDialog>

std::optional<QByteArray> PickFolder(QWidget* owner, const QString& title) {
    QFileDialog dialog(owner, title, QDir::rootPath());
    dialog.setObjectName(QStringLiteral("folderPicker"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return std::nullopt;
    const QByteArray folder = localpaths::FromShownPath(chosen.front());
    // Checked on the converted bytes, the very path the caller will get, so a choice that no
    // longer names a folder counts as no pick.
    if (!localpaths::IsDirectory(folder))
        return std::nullopt;
    return folder;
}
