#pragma once

#include <QRect>

// The rectangle of a top-level window to save as its place: frame, the window's frame as Qt
// reports it, when it holds window, the window's own rectangle; else window. Qt reads a window
// manager's frame once and keeps it, and a frame read before the window manager laid it out
// (made at 1 x 1 pixel) holds nothing of the window.
QRect SavedFrame(const QRect& frame, const QRect& window);
