#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

// The folder picker of the properties pages: a modal, non-native directory dialog owned by
// owner, offering folders only. It opens at current, the field's folder, when that is a folder
// Qt can name, else at the user's home. Gives the chosen folder's path as the file system's bytes
// (its name need not be UTF-8), or nothing when the user cancels or the choice is not an existing
// folder.
std::optional<QByteArray> PickFolder(QWidget* owner, const QString& title,
                                     const QByteArray& current);
