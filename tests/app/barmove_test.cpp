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

#include <memory>

namespace {

const QPoint kBarAt(100, 100);

enum class On { Surface, Handle };
enum class Do { Press, Move, Hover, Release, RightPress };

struct Step {
    On on;
    Do action;
    QPoint at;       // the cursor, from the pressed gap (surface) or the bar's corner (handle)
    QPoint barMoved; // where the bar is afterwards, from where it started
};

struct MoveCase {
    const char* name;
    std::vector<Step> steps;
    bool minimised;
};

constexpr On S = On::Surface;
constexpr On H = On::Handle;

// clang-format off
const MoveCase kMoveCases[] = {
    {"a surface drag keeps the pressed point under the cursor; a release ends it", {
        {S, Do::Press, {0, 0}, {0, 0}},
        {S, Do::Move, {10, 5}, {10, 5}},
        {S, Do::Move, {30, 12}, {30, 12}},
        {S, Do::Move, {25, 40}, {25, 40}},
        {S, Do::Move, {-15, 2}, {-15, 2}},
        {S, Do::Release, {-15, 2}, {-15, 2}},
        {S, Do::Hover, {40, 40}, {-15, 2}},
    }, false},
    {"a second surface drag starts from zero offset", {
        {S, Do::Press, {0, 0}, {0, 0}},
        {S, Do::Move, {10, 5}, {10, 5}},
        {S, Do::Move, {30, 15}, {30, 15}},   // its last step is (20, 10)
        {S, Do::Release, {30, 15}, {30, 15}},
        {S, Do::Press, {30, 15}, {30, 15}},  // the same gap, where the bar has gone
        {S, Do::Move, {33, 19}, {33, 19}},
        {S, Do::Move, {23, 24}, {23, 24}},
        {S, Do::Release, {23, 24}, {23, 24}},
    }, false},
    {"the handle moves the bar on the 1st, 5th and 9th move; a release ends it", {
        // Pressed at (3, 5) of the handle; each move that counts brings the handle's corner
        // under the cursor.
        {H, Do::Press, {3, 5}, {0, 0}},
        {H, Do::Move, {5, 6}, {5, 6}},
        {H, Do::Move, {7, 7}, {5, 6}},
        {H, Do::Move, {9, 8}, {5, 6}},
        {H, Do::Move, {11, 9}, {5, 6}},
        {H, Do::Move, {13, 10}, {13, 10}},
        {H, Do::Move, {15, 11}, {13, 10}},
        {H, Do::Move, {17, 12}, {13, 10}},
        {H, Do::Move, {19, 13}, {13, 10}},
        {H, Do::Move, {21, 14}, {21, 14}},
        {H, Do::Release, {21, 14}, {21, 14}},
        // Released: the 13th message would be a 1st of four again.
        {H, Do::Hover, {30, 30}, {21, 14}},
        {H, Do::Hover, {31, 30}, {21, 14}},
        {H, Do::Hover, {32, 30}, {21, 14}},
        {H, Do::Hover, {33, 30}, {21, 14}},
    }, false},
    {"moves over the handle before the press count too", {
        {H, Do::Hover, {1, 1}, {0, 0}},
        {H, Do::Hover, {2, 2}, {0, 0}},
        {H, Do::Press, {2, 2}, {0, 0}},
        {H, Do::Move, {4, 3}, {0, 0}},
        {H, Do::Move, {6, 4}, {0, 0}},
        {H, Do::Move, {8, 5}, {8, 5}},
        {H, Do::Release, {8, 5}, {8, 5}},
    }, false},
    {"a right press on the handle minimises and shows no menu", {
        {H, Do::RightPress, {2, 2}, {0, 0}},
    }, true},
};
// clang-format on

// Sends one mouse message to target as the window system would for a cursor at screen point.
void Send(QWidget* target, QEvent::Type type, const QPoint& screen, Qt::MouseButton button,
          Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(target->mapFromGlobal(screen)), QPointF(screen), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void Perform(QWidget* target, Do action, const QPoint& screen) {
    switch (action) {
    case Do::Press:
        Send(target, QEvent::MouseButtonPress, screen, Qt::LeftButton, Qt::LeftButton);
        break;
    case Do::Move:
        Send(target, QEvent::MouseMove, screen, Qt::NoButton, Qt::LeftButton);
        break;
    case Do::Hover:
        Send(target, QEvent::MouseMove, screen, Qt::NoButton, Qt::NoButton);
        break;
    case Do::Release:
        Send(target, QEvent::MouseButtonRelease, screen, Qt::LeftButton, Qt::NoButton);
        break;
    case Do::RightPress: {
        const QPoint inside = target->mapFromGlobal(screen);
        QTest::mousePress(target, Qt::RightButton, {}, inside);
        // The context-menu request the desktop sends with a right press.
        QContextMenuEvent request(QContextMenuEvent::Mouse, inside, screen);
        QApplication::sendEvent(target, &request);
        break;
    }
    }
}

// A point of the bar's surface, in the gap between the add and the exit button.
QPoint Gap(const CPlayerDialog& bar) {
    const int x =
        (BarButton(bar, IDC_ADD_FILES)->geometry().right() + BarButton(bar, IDOK)->x()) / 2;
    return bar.mapToGlobal(QPoint(x, bar.height() / 2));
}

class BarMove : public BarTest {
protected:
    std::unique_ptr<CPlayerDialog> ShownBar() {
        auto shown = std::make_unique<CPlayerDialog>(device, profile);
        shown->move(kBarAt);
        shown->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        return shown;
    }
};

} // namespace

TEST_F(BarMove, TheGapIsTheBarsOwnSurface) {
    const std::unique_ptr<CPlayerDialog> shown = ShownBar();
    EXPECT_EQ(shown->childAt(shown->mapFromGlobal(Gap(*shown))), nullptr);
    EXPECT_EQ(BarButton(*shown, IDC_MOVE)->mapToGlobal(QPoint(0, 0)), kBarAt);
}

TEST_F(BarMove, TheBarFollowsItsSurfaceAndItsHandle) {
    for (const MoveCase& test : kMoveCases) {
        SCOPED_TRACE(test.name);
        const std::unique_ptr<CPlayerDialog> shown = ShownBar();
        const QPoint gap = Gap(*shown);
        const SeenMenu seen = WatchMenu([&] {
            int number = 0;
            for (const Step& step : test.steps) {
                SCOPED_TRACE(++number);
                const bool surface = step.on == On::Surface;
                QWidget* target =
                    surface ? static_cast<QWidget*>(shown.get()) : BarButton(*shown, IDC_MOVE);
                Perform(target, step.action, (surface ? gap : kBarAt) + step.at);
                EXPECT_EQ(shown->pos(), kBarAt + step.barMoved);
            }
        });
        EXPECT_EQ(shown->isMinimized(), test.minimised);
        EXPECT_FALSE(seen.shown);
    }
}
