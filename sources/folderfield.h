#pragma once

#include <functional>

class QLineEdit;

// Lets the user empty a read-only folder field of the properties pages: Delete or Backspace
// while it has the focus, or the item "消去" added to its context menu, calls clear, which
// empties the page's folder and shows it.
void MakeFolderFieldClearable(QLineEdit& field, std::function<void()> clear);
