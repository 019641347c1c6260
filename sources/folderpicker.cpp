#include "folderpicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

std::optional<QString> PickFolder(QWidget* owner, const QString& title) {
    QFileDialog dialog(owner, title, QDir::rootPath());
    dialog.setObjectName(QStringLiteral("folderPicker"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty() || !QFileInfo(chosen.front()).isDir())
        return std::nullopt;
    return chosen.front();
}
