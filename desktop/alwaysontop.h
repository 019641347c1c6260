#pragma once

class QWidget;

namespace alwaysontop {

// Puts window in (1) or out of (0) the desktop's top-most band; other values change nothing.
void Set(QWidget& window, int onTop);

} // namespace alwaysontop
