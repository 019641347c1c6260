// Always-on-top: the bar in or out of the desktop's top-most band.
#include "alwaysontop.h"

#include <QWidget>
#include <QWindow>

namespace alwaysontop {

void Set(QWidget& window, int onTop) {
    if (onTop != 0 && onTop != 1)
        return;
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop == 1);
    // setWindowFlags would re-parent the bar and so hide it, and hiding a modal dialog ends its
    // modal run; so the flags are handed to the existing window directly. The bar keeps its place,
    // size and visibility.
    window.overrideWindowFlags(flags);
    if (QWindow* handle = window.windowHandle())
        handle->setFlags(flags);
}

} // namespace alwaysontop
