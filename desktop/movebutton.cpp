#include "movebutton.h"

#include "surfacedrag.h"
#include "texts.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kMovesPerStep = 4;

// The grip: dots kGripStep pixels apart, in columns, kGripMargin pixels clear of the edges. Each
// dot is a shadow pixel with a light one below and right of it, so that it reads as a dimple in
// the surface under any colour scheme.
constexpr int kGripStep = 3;
constexpr int kGripMargin = 3;

void DrawGrip(QPainter& painter, const QRect& area, const QPalette& palette) {
    const int columns = area.width() >= 3 * kGripStep ? 2 : 1;
    const int left = area.center().x() - (columns - 1) * kGripStep / 2;
    for (int y = area.top() + kGripMargin; y + 1 <= area.bottom() - kGripMargin; y += kGripStep) {
        for (int column = 0; column < columns; ++column) {
            const int x = left + column * kGripStep;
            painter.fillRect(x, y, 1, 1, palette.color(QPalette::Dark));
            painter.fillRect(x + 1, y + 1, 1, 1, palette.color(QPalette::Light));
        }
    }
}

} // namespace

CMoveButton::CMoveButton(QWidget* parent) : QPushButton(parent) {
    // Moves over the handle count also while no button is held.
    setMouseTracking(true);
    setAccessibleDescription(QString::fromUtf8(texts::kMoveDescription));
}

CMoveButton::~CMoveButton() = default;

void CMoveButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // Not passed on: the button does not show itself pressed.
        if (m_bar != nullptr)
            m_bar->showMinimized();
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && m_bar != nullptr && m_capturing == 0) {
        grabMouse();
        m_capturing = 1;
    }
    QPushButton::mousePressEvent(event);
}

void CMoveButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_capturing == 1)
        EndCapture();
    QPushButton::mouseReleaseEvent(event);
}

void CMoveButton::mouseMoveEvent(QMouseEvent* event) {
    ++m_moveCount;
    if (m_capturing == 1 && m_moveCount == 1) {
        // The cursor's place inside the handle: the handle's corner jumps under the cursor, and
        // the travel since the last step is made up by this one.
        if (!SurfaceDrag::MoveBar(*m_bar, event->position().toPoint()))
            EndCapture();
    }
    QPushButton::mouseMoveEvent(event);
    if (m_moveCount == kMovesPerStep)
        m_moveCount = 0;
}

void CMoveButton::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

void CMoveButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    DrawGrip(painter, rect(), palette());
}

void CMoveButton::EndCapture() {
    releaseMouse();
    m_capturing = 0;
}
