#include "movebutton.h"

#include "surfacedrag.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace {

constexpr int kMovesPerStep = 4;

} // namespace

CMoveButton::CMoveButton(QWidget* parent) : QPushButton(parent) {
    // Moves over the handle count also while no button is held.
    setMouseTracking(true);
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

void CMoveButton::EndCapture() {
    releaseMouse();
    m_capturing = 0;
}
