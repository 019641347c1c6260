/*
 * Chooses between two rectangles by containment; touching edges count as inside.
 */
#include "windowframe.h"

QRect SavedFrame(const QRect& frame, const QRect& window) {
    return frame.contains(window) ? frame : window;
}
