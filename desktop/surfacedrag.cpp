// Moving the captionless bar: the drag of its own surface (the gaps between its controls), and
// the one move both drags share.
#include "playerdialog.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

namespace {

// A native Wayland session does not let a window place itself; the compositor moves it.
bool WindowsPlaceThemselves() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

bool CPlayerDialog::MoveBar(const QPoint& offset) {
    if (WindowsPlaceThemselves()) {
        move(pos() + offset);
        return true;
    }
    if (QWindow* window = windowHandle())
        window->startSystemMove();
    return false;
}

void CPlayerDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragging == 0) {
        grabMouse();
        m_dragLastPoint = event->position().toPoint();
        // Each drag starts afresh, so that the pressed point stays under the cursor.
        m_dragOffset = QPoint(0, 0);
        m_dragging = 1;
    }
    QDialog::mousePressEvent(event);
}

void CPlayerDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragging == 1) {
        releaseMouse();
        m_dragging = 0;
    }
    QDialog::mouseReleaseEvent(event);
}

void CPlayerDialog::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging != 1) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    // The point is measured against the bar as the previous step left it; adding up the steps
    // makes each move follow the cursor's travel on the screen.
    const QPoint point = event->position().toPoint();
    m_dragOffset += point - m_dragLastPoint;
    m_dragLastPoint = point;
    if (!MoveBar(m_dragOffset)) {
        releaseMouse();
        m_dragging = 0;
    }
}
