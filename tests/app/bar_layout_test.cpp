// The bar's window: its controls, their places and sizes, pictures, tips and window properties.
#include "bar_support.h"
#include "layoutchecks.h"

#include "appicons.h"
#include "movebutton.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace {

// Checks the bar's widgets by looking each one up by id and comparing geometry, properties and tab
// behaviour with fixed expectations. The table of ids and names drives most loops, and its order
// matters: entries next to each other are compared as neighbours on screen. Some tests look at the
// bar as constructed, while others call InitializeBar first, because tips and pictures appear only
// then. Tests that need keyboard focus or visibility also show the bar.
struct Place {
    int id;
    const char* name;
};

// Left to right, as the user sees them.
const std::vector<Place> kLeftToRight{
    {IDC_MOVE, "IDC_MOVE"},           {IDC_PLAY, "IDC_PLAY"},
    {IDC_STOP, "IDC_STOP"},           {IDC_PAUSE, "IDC_PAUSE"},
    {IDC_TRACKS, "IDC_TRACKS"},       {IDCANCEL, "IDCANCEL"},
    {IDC_ADD_FILES, "IDC_ADD_FILES"}, {IDOK, "IDOK"},
};

} // namespace

// Looks each control up twice, by id and by object name, and compares pointers, so a second widget
// carrying the same name cannot stand in for the real one.
TEST_F(BarTest, EveryControlIsFoundByIdAndName) {
    for (const Place& place : kLeftToRight) {
        QWidget* control = bar.Control(place.id);
        ASSERT_NE(control, nullptr) << place.name;
        EXPECT_EQ(control->objectName(), QString::fromLatin1(place.name));
        EXPECT_EQ(bar.findChild<QWidget*>(QString::fromLatin1(place.name)), control);
    }
    // An id that belongs to no control gives null, not some default widget.
    EXPECT_EQ(bar.Control(4242), nullptr);
}

TEST_F(BarTest, ControlsSitInOneRowLeftToRightInsideTheBarWithoutOverlap) {
    std::vector<QWidget*> controls;
    for (const Place& place : kLeftToRight)
        controls.push_back(bar.Control(place.id));
    ExpectInsideAndApart(bar, controls);
    for (std::size_t i = 1; i < controls.size(); ++i) {
        // QRect::right() is the last column inside the rectangle, so touching controls pass: one
        // at x 0 with width 10 has right 9, and its neighbour may start at 10 but not at 9.
        EXPECT_GT(controls[i]->geometry().left(), controls[i - 1]->geometry().right())
            << kLeftToRight[i].name << " is not right of " << kLeftToRight[i - 1].name;
    }
    // One row around the bar's middle, from its left edge to its right edge and no taller.
    for (QWidget* control : controls) {
        // One pixel of slack, since center() rounds down to whole pixels when a height is even.
        EXPECT_LE(std::abs(control->geometry().center().y() - bar.rect().center().y()), 1)
            << control->objectName().toStdString();
        EXPECT_LE(control->height(), bar.height());
    }
    EXPECT_EQ(controls.front()->geometry().left(), 0);
    // The bar's last column is width - 1; at most one column may stay free to the right of the
    // exit button.
    EXPECT_LE(bar.width() - 1 - controls.back()->geometry().right(), 1);
    // The three transport buttons are alike and the smallest; the track list is the widest.
    const QSize transport = bar.Control(IDC_PLAY)->size();
    EXPECT_EQ(bar.Control(IDC_STOP)->size(), transport);
    EXPECT_EQ(bar.Control(IDC_PAUSE)->size(), transport);
    for (QWidget* control : controls) {
        if (control != bar.Control(IDC_TRACKS)) {
            EXPECT_LT(control->width(), bar.Control(IDC_TRACKS)->width());
        }
        // The drag handle is exempt: it may be narrower than a transport button.
        if (control != bar.Control(IDC_MOVE)) {
            EXPECT_GE(control->width(), transport.width());
        }
    }
}

TEST_F(BarTest, TheGapsShowTheBarsSurface) {
    // Where two neighbours leave room between them, no control covers it; the move button and
    // the exit button stand apart from their neighbours.
    const int middle = bar.height() / 2;
    for (std::size_t i = 1; i < kLeftToRight.size(); ++i) {
        const QRect left = bar.Control(kLeftToRight[i - 1].id)->geometry();
        const QRect right = bar.Control(kLeftToRight[i].id)->geometry();
        // A difference of 1 means the two touch. With left.right() 9 and right.left() 12, columns
        // 10 and 11 are free and the probe lands on (9 + 12) / 2 = 10, inside the gap.
        if (right.left() - left.right() > 1) {
            EXPECT_EQ(bar.childAt((left.right() + right.left()) / 2, middle), nullptr)
                << kLeftToRight[i].name;
        }
    }
    // These two gaps are required outright; the loop above skips touching neighbours and would
    // pass even if there were no gap at all.
    EXPECT_GT(bar.Control(IDC_PLAY)->x() - bar.Control(IDC_MOVE)->geometry().right(), 1);
    EXPECT_GT(bar.Control(IDOK)->x() - bar.Control(IDC_ADD_FILES)->geometry().right(), 1);
}

TEST_F(BarTest, TheComboBoxIsADropDownListAndTheButtonsShowNoText) {
    EXPECT_FALSE(TrackCombo(bar)->isEditable());
    EXPECT_EQ(TrackCombo(bar)->count(), 0);
    for (const Place& place : kLeftToRight) {
        // The cast gives null for the combo box, which therefore drops out of the text check.
        if (auto* button = qobject_cast<QPushButton*>(bar.Control(place.id))) {
            EXPECT_TRUE(button->text().isEmpty()) << place.name;
        }
    }
    EXPECT_TRUE(BarButton(bar, IDC_MOVE)->isFlat());
    EXPECT_TRUE(BarButton(bar, IDCANCEL)->isDefault());
    // The bar is not shown here, so isVisible() would be false for every child. isVisibleTo asks
    // whether the button would appear once the bar does.
    EXPECT_FALSE(BarButton(bar, IDC_PROPERTIES)->isVisibleTo(&bar));
}

TEST_F(BarTest, TheBarIsACaptionlessTopLevelWindowThatTakesDrops) {
    EXPECT_TRUE(bar.isWindow());
    EXPECT_TRUE(bar.windowFlags().testFlag(Qt::FramelessWindowHint));
    // windowType() leaves out the hint bits, so the frameless hint does not disturb this
    // comparison.
    EXPECT_EQ(bar.windowType(), Qt::Window);
    EXPECT_TRUE(bar.acceptDrops());
    EXPECT_TRUE(bar.testAttribute(Qt::WA_AlwaysShowToolTips));
}

TEST_F(BarTest, TabStopsFollowTheTemplateOrder) {
    bar.InitializeBar();
    // Start-up leaves these five disabled, and Tab would pass over them.
    for (const int id : {IDC_STOP, IDC_PLAY, IDC_PAUSE, IDC_TRACKS, IDCANCEL})
        bar.EnableControl(id, true);
    bar.show();
    TrackCombo(bar)->setFocus(Qt::OtherFocusReason);
    QStringList order{bar.focusWidget()->objectName()};
    // Seven steps from the combo box give eight names: each of the seven tab stops once, then the
    // combo box again, which proves the chain closes. The order is not the one on screen, as add
    // comes before play-shown.
    for (int step = 0; step < 7; ++step) {
        QTest::keyClick(bar.focusWidget(), Qt::Key_Tab);
        order.push_back(bar.focusWidget()->objectName());
    }
    EXPECT_EQ(order.join(QLatin1Char(' ')),
              QStringLiteral("IDC_TRACKS IDC_ADD_FILES IDCANCEL IDC_PLAY IDC_STOP IDC_PAUSE IDOK "
                             "IDC_TRACKS"));
    EXPECT_EQ(BarButton(bar, IDC_MOVE)->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(BarButton(bar, IDC_PROPERTIES)->focusPolicy(), Qt::NoFocus);
}

TEST_F(BarTest, TabSkipsDisabledControls) {
    bar.InitializeBar(); // all five transport controls are off
    bar.show();
    BarButton(bar, IDC_ADD_FILES)->setFocus(Qt::OtherFocusReason);
    // The next four stops after add are play-shown, play, stop and pause, all disabled, so one Tab
    // must reach exit.
    QTest::keyClick(bar.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(bar.focusWidget(), BarButton(bar, IDOK));
}

TEST_F(BarTest, TooltipsAreRegisteredByTheStartUp) {
    struct Tip {
        int id;
        const char* text;
    };
    const std::vector<Tip> tips{
        {IDCANCEL, "左に表示されている曲を再生します"},
        {IDC_ADD_FILES, "MP3ファイルを加えます。"},
        {IDOK, "Lumbraを終了します。"},
        {IDC_TRACKS, "曲を選びます。"},
        {IDC_PLAY, "再生"},
        {IDC_STOP, "停止"},
        {IDC_PAUSE, "一時停止"},
        {IDC_MOVE, "右クリックすると最小化"},
    };
    // Empty tips beforehand prove that InitializeBar sets them, not the constructor.
    for (const Tip& tip : tips)
        EXPECT_TRUE(bar.Control(tip.id)->toolTip().isEmpty()) << tip.text;
    bar.InitializeBar();
    for (const Tip& tip : tips)
        EXPECT_EQ(bar.Control(tip.id)->toolTip(), QString::fromUtf8(tip.text)) << tip.id;
}

TEST_F(BarTest, StartUpPutsThePicturesOnTheSixButtonsAndTheWindowIcon) {
    const std::vector<int> buttons{IDC_STOP, IDC_PLAY, IDC_PAUSE, IDC_ADD_FILES, IDOK, IDCANCEL};
    for (const int id : buttons)
        EXPECT_TRUE(qobject_cast<QPushButton*>(bar.Control(id))->icon().isNull()) << id;
    bar.InitializeBar();
    for (const int id : buttons) {
        auto* button = qobject_cast<QPushButton*>(bar.Control(id));
        EXPECT_FALSE(button->icon().isNull()) << id;
        EXPECT_EQ(button->iconSize(), QSize(32, 32)) << id;
        EXPECT_FALSE(button->icon().pixmap(32, 32).toImage().isNull()) << id;
    }
    EXPECT_TRUE(BarButton(bar, IDC_MOVE)->icon().isNull());
    EXPECT_FALSE(bar.windowIcon().isNull());
    for (const int side : {32, 16}) {
        const QImage image = bar.windowIcon().pixmap(side, side).toImage();
        EXPECT_EQ(image.size(), QSize(side, side));
        int opaque = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x)
                opaque += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        // An image of the right size can still be blank, so more pixels than one full row must
        // show: at least 33 of 1024 at side 32, 17 of 256 at side 16.
        EXPECT_GT(opaque, side) << side;
    }
}

TEST_F(BarTest, ThePicturesAreDrawnInTheMiddleOfTheirIcons) {
    // Each picture: some opaque pixels at the centre, none in the corners.
    for (const int group : {appicons::kStop, appicons::kPlay, appicons::kPause, appicons::kAdd,
                            appicons::kExit, appicons::kPlayShown}) {
        const QImage image = appicons::LoadIconGroup(group).pixmap(32, 32).toImage();
        ASSERT_EQ(image.size(), QSize(32, 32)) << group;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << group;
        EXPECT_EQ(qAlpha(image.pixel(31, 31)), 0) << group;
        int opaque = 0;
        // Rows and columns 12 to 19 are the central 8 by 8 block of the 32-pixel icon.
        for (int y = 12; y < 20; ++y) {
            for (int x = 12; x < 20; ++x)
                opaque += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(opaque, 0) << group;
    }
    // A group without a picture gives a null icon.
    EXPECT_TRUE(appicons::LoadIconGroup(130).isNull());
}

TEST_F(BarTest, TheAboutCommandOfTheWindowMenuShowsTheAboutBox) {
    struct Case {
        int command;
        bool about;
    };
    // 0x1F differs from 16 only in its low four bits and still opens the box; 0x20 and 0 do not.
    for (const Case& c : {Case{16, true}, Case{0x1F, true}, Case{0x20, false}, Case{0, false}}) {
        // Made before the command so that it is in place when the box opens, and anew for each
        // case so that an earlier box is not counted.
        ModalCloser closer;
        bar.OnSysCommand(c.command);
        ASSERT_EQ(closer.Seen().size(), c.about ? 1U : 0U) << c.command;
        if (c.about) {
            EXPECT_EQ(closer.Seen().front().caption, QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報 lumbra"));
            EXPECT_TRUE(closer.Seen().front().text.contains(QStringLiteral("lumbra Version 1.0")));
        }
    }
}

TEST_F(BarTest, AlwaysOnTopTakesOnlyZeroAndOne) {
    bar.show();
    // Taken once before the loop, so a small shift at each step would add up and show.
    const QRect before = bar.geometry();
    struct Step {
        int value;
        bool topMost;
    };
    // Each value depends on the state before it. 2 and -1 come while the bar is on top and leave
    // it there, which alone could mean that any nonzero value switches it on; 7 comes after 0 and
    // leaves it off, so other values are ignored.
    for (const Step& step : {Step{1, true}, Step{2, true}, Step{-1, true}, Step{0, false},
                             Step{7, false}, Step{1, true}}) {
        bar.SetAlwaysOnTop(step.value);
        EXPECT_EQ(bar.windowFlags().testFlag(Qt::WindowStaysOnTopHint), step.topMost) << step.value;
        // Qt hides a widget when setWindowFlags changes its flags, so the bar has to be visible
        // again after each switch.
        EXPECT_TRUE(bar.isVisible()) << step.value;
        EXPECT_EQ(bar.geometry(), before) << step.value;
    }
}
