// Moving the captionless bar: the drag of its own surface (the gaps between its controls), and
// the one move both drags share.
#include "surfacedrag.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

// A native Wayland session does not let a window place itself; the compositor moves it.
bool WindowsPlaceThemselves() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

SurfaceDrag::SurfaceDrag(QWidget& bar) : QObject(&bar), m_bar(bar) {
    bar.installEventFilter(this);
}

bool SurfaceDrag::MoveBar(QWidget& bar, const QPoint& offset) {
    if (WindowsPlaceThemselves()) {
        bar.move(bar.pos() + offset);
        return true;
    }
    if (QWindow* window = bar.windowHandle())
        window->startSystemMove();
    return false;
}

bool SurfaceDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_bar)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton && m_dragging == 0) {
            m_bar.grabMouse();
            m_dragLastPoint = press->position().toPoint();
            // Each drag starts afresh, so that the pressed point stays under the cursor.
            m_dragOffset = QPoint(0, 0);
            m_dragging = 1;
        }
        return false; // the bar handles the press as well
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_dragging == 1) {
            m_bar.releaseMouse();
            m_dragging = 0;
        }
        return false;
    case QEvent::MouseMove: {
        if (m_dragging != 1)
            return false;
        // The point is measured against the bar as the previous step left it; adding up the
        // steps makes each move follow the cursor's travel on the screen.
        const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
        m_dragOffset += point - m_dragLastPoint;
        m_dragLastPoint = point;
        if (!MoveBar(m_bar, m_dragOffset)) {
            m_bar.releaseMouse();
            m_dragging = 0;
        }
        return true; // the move is the drag's
    }
    default:
        return false;
    }
}
