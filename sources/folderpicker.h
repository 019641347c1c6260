#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

// The folder picker of the properties pages: a modal, non-native directory dialog owned by
// owner, starting at the top of the file system, offering folders only. Gives the chosen
// folder's path as the file system's bytes (its name need not be UTF-8), or nothing when the
// user cancels or the choice is not an existing folder.
std::optional<QByteArray> PickFolder(QWidget* owner, const QString& title);
