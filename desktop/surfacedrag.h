#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// The drag of the bar's own surface (the gaps between its controls): an event filter on the bar
// that moves it with a left drag. The drag handle (CMoveButton) moves it by the same MoveBar.
class SurfaceDrag : public QObject {
    Q_OBJECT

public:
    // Watches bar's own mouse presses, moves and releases; bar must outlive the drag.
    explicit SurfaceDrag(QWidget& bar);

    // Moves bar by offset. Where the window system does not let a window place itself, the
    // compositor's own move takes the drag over instead, and false is returned: the player's own
    // drag then ends.
    static bool MoveBar(QWidget& bar, const QPoint& offset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_bar;
    QPoint m_dragOffset{0, 0};
    QPoint m_dragLastPoint;
    int m_dragging = 0;
};
