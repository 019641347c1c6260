#include "movebutton.h"

#include "playerdialog.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

CMoveButton::CMoveButton(QWidget* parent) : QPushButton(parent) {}

CMoveButton::~CMoveButton() = default;

void CMoveButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // Not passed on: the button does not show itself pressed.
        if (m_bar != nullptr)
            m_bar->showMinimized();
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void CMoveButton::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}
