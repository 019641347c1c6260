// Moving the bar: the drag of its surface and of its handle, on a shown bar, with every mouse
// message placed where the window system would place it (the cursor's screen point measured
// against the bar as it stands at that moment).
#include "bar_support.h"

#include "movebutton.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

namespace {

const QPoint kBarAt(100, 100);

// Sends one mouse message to target as the window system would for a cursor at screen point.
void Send(QWidget* target, QEvent::Type type, const QPoint& screen, Qt::MouseButton button,
          Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(target->mapFromGlobal(screen)), QPointF(screen), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void Press(QWidget* target, const QPoint& screen) {
    Send(target, QEvent::MouseButtonPress, screen, Qt::LeftButton, Qt::LeftButton);
}

void Move(QWidget* target, const QPoint& screen, bool held = true) {
    Send(target, QEvent::MouseMove, screen, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton);
}

void Release(QWidget* target, const QPoint& screen) {
    Send(target, QEvent::MouseButtonRelease, screen, Qt::LeftButton, Qt::NoButton);
}

class BarMove : public BarTest {
protected:
    BarMove() {
        bar.move(kBarAt);
        bar.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }

    // A point of the bar's surface, in the gap between the add and the exit button.
    QPoint Gap() const {
        const int x = (bar.m_addButton->geometry().right() + bar.m_exitButton->x()) / 2;
        return bar.mapToGlobal(QPoint(x, bar.height() / 2));
    }
};

} // namespace

TEST_F(BarMove, TheGapIsTheBarsOwnSurface) {
    EXPECT_EQ(bar.childAt(bar.mapFromGlobal(Gap())), nullptr);
}

TEST_F(BarMove, ASurfaceDragKeepsThePressedPointUnderTheCursor) {
    const QPoint pressed = Gap();
    const QPoint inside = bar.mapFromGlobal(pressed);
    Press(&bar, pressed);
    for (const QPoint travel : {QPoint(10, 5), QPoint(30, 12), QPoint(25, 40), QPoint(-15, 2)}) {
        SCOPED_TRACE(travel.x());
        Move(&bar, pressed + travel);
        EXPECT_EQ(bar.pos(), kBarAt + travel);
        EXPECT_EQ(bar.mapFromGlobal(pressed + travel), inside);
    }
    Release(&bar, pressed + QPoint(-15, 2));
    // Released: moves go by without moving the bar.
    Move(&bar, pressed + QPoint(40, 40), false);
    EXPECT_EQ(bar.pos(), kBarAt + QPoint(-15, 2));
}

TEST_F(BarMove, EachSurfaceDragStartsFromZeroOffset) {
    // First drag: its last step is (20, 10).
    QPoint cursor = Gap();
    Press(&bar, cursor);
    Move(&bar, cursor + QPoint(10, 5));
    Move(&bar, cursor + QPoint(30, 15));
    Release(&bar, cursor + QPoint(30, 15));
    ASSERT_EQ(bar.pos(), kBarAt + QPoint(30, 15));

    // The second drag follows its own travel only.
    cursor = Gap();
    Press(&bar, cursor);
    Move(&bar, cursor + QPoint(3, 4));
    EXPECT_EQ(bar.pos(), kBarAt + QPoint(33, 19));
    Move(&bar, cursor + QPoint(-7, 9));
    EXPECT_EQ(bar.pos(), kBarAt + QPoint(23, 24));
    Release(&bar, cursor + QPoint(-7, 9));
}

TEST_F(BarMove, TheHandleMovesTheBarOnTheFirstOfEveryFourMoves) {
    struct Step {
        QPoint cursor;
        QPoint barAfter;
    };
    // Pressed at (3, 5) of the handle, which is the bar's top-left corner; each move brings the
    // handle's corner under the cursor on the 1st, 5th and 9th move.
    // clang-format off
    const Step steps[] = {
        {{105, 106}, {105, 106}}, {{107, 107}, {105, 106}}, {{109, 108}, {105, 106}},
        {{111, 109}, {105, 106}}, {{113, 110}, {113, 110}}, {{115, 111}, {113, 110}},
        {{117, 112}, {113, 110}}, {{119, 113}, {113, 110}}, {{121, 114}, {121, 114}},
    };
    // clang-format on
    CMoveButton* handle = bar.m_moveButton;
    ASSERT_EQ(handle->mapToGlobal(QPoint(0, 0)), kBarAt);
    Press(handle, QPoint(103, 105));
    int message = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++message);
        Move(handle, step.cursor);
        EXPECT_EQ(bar.pos(), step.barAfter);
    }
    Release(handle, QPoint(121, 114));
    // Released: the next move is a first of four again, and the bar stays.
    for (int i = 0; i < 4; ++i)
        Move(handle, QPoint(130 + i, 130), false);
    EXPECT_EQ(bar.pos(), QPoint(121, 114));
}

TEST_F(BarMove, MovesOverTheHandleBeforeThePressCountToo) {
    CMoveButton* handle = bar.m_moveButton;
    Move(handle, QPoint(101, 101), false);
    Move(handle, QPoint(102, 102), false);
    Press(handle, QPoint(102, 102));
    // The 3rd and 4th messages move nothing; the 5th does.
    Move(handle, QPoint(104, 103));
    Move(handle, QPoint(106, 104));
    EXPECT_EQ(bar.pos(), kBarAt);
    Move(handle, QPoint(108, 105));
    EXPECT_EQ(bar.pos(), QPoint(108, 105));
    Release(handle, QPoint(108, 105));
}

TEST_F(BarMove, ARightPressOnTheHandleMinimisesAndShowsNoMenu) {
    const SeenMenu seen = WatchMenu([this] {
        QTest::mousePress(bar.m_moveButton, Qt::RightButton, {}, QPoint(2, 2));
        // The context-menu request the desktop sends with a right press.
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(2, 2),
                                  bar.m_moveButton->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(bar.m_moveButton, &request);
    });
    EXPECT_TRUE(bar.isMinimized());
    EXPECT_FALSE(seen.shown);
    EXPECT_EQ(bar.pos(), kBarAt);
}
