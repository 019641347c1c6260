#pragma once

#include <QString>

#include <optional>

class QWidget;

// The folder picker of the properties pages: a modal, non-native directory dialog owned by
// owner, starting at the top of the file system, offering folders only. Gives the chosen
// folder's path, or nothing when the user cancels or the choice is not an existing folder.
std::optional<QString> PickFolder(QWidget* owner, const QString& title);
