/*
 * Passes a start folder into a modal Qt dialog as text and brings the choice back as file system
 * bytes. Either way the folder must exist: a start folder that fails falls back to home, a choice
 * that fails gives nothing.
 */
#include "folderpicker.h"

#include "localpaths.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace {

// A folder whose name is not UTF-8 reads back as other bytes, which name nothing.
QString StartFolder(const QByteArray& current) {
    const QString shown = QFile::decodeName(current);
    if (!current.isEmpty() && QFile::encodeName(shown) == current &&
        localpaths::IsDirectory(current))
        return shown;
    return QDir::homePath();
}

} // namespace

std::optional<QByteArray> PickFolder(QWidget* owner, const QString& title,
                                     const QByteArray& current) {
    QFileDialog dialog(owner, title, StartFolder(current));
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
    // FromShownPath leaves a part it cannot match as UTF-8 text, so its result may name nothing;
    // that ends here as no choice.
    if (!localpaths::IsDirectory(folder))
        return std::nullopt;
    return folder;
}
