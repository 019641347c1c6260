// What a screen reader and a dark colour scheme make of the bar once it has started.
#include "bar_support.h"

#include "appicons.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPushButton>

#include <map>
#include <set>

namespace {

QImage PictureIn(const QPushButton& button, QIcon::Mode mode) {
    return button.icon()
        .pixmap(appicons::kButtonIconSize, mode)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// The colours of the opaque pixels of a button's picture as the button draws it in that mode.
std::set<QRgb> ColoursIn(const QPushButton& button, QIcon::Mode mode) {
    const QImage image = PictureIn(button, mode);
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 255)
                colours.insert(image.pixel(x, y));
        }
    }
    return colours;
}

} // namespace

TEST_F(BarTest, EveryControlHasAnAccessibleName) {
    ModalCloser closer;
    bar.InitializeBar();
    struct Case {
        int id;
        const char* name;
    };
    const std::vector<Case> cases{
        {IDCANCEL, "左に表示されている曲を再生します"},
        {IDC_ADD_FILES, "MP3ファイルを加えます。"},
        {IDOK, "Lumbraを終了します。"},
        {IDC_TRACKS, "曲"},
        {IDC_PLAY, "再生"},
        {IDC_STOP, "停止"},
        {IDC_PAUSE, "一時停止"},
        {IDC_MOVE, "右クリックすると最小化"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QWidget* control = bar.Control(c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->accessibleName(), QString::fromUtf8(c.name));
    }
}

TEST_F(BarTest, OneColourPicturesTakeTheButtonTextColourOfADarkScheme) {
    QPalette dark = bar.palette();
    dark.setColor(QPalette::ButtonText, QColor(0xE0, 0xE0, 0xE0));
    dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
    bar.setPalette(dark);
    ModalCloser closer;
    bar.InitializeBar();

    const std::set<QRgb> light{0xFFE0E0E0};
    for (QPushButton* button : {BarButton(bar, IDC_STOP), BarButton(bar, IDC_PLAY),
                                BarButton(bar, IDC_PAUSE), BarButton(bar, IDOK)}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(ColoursIn(*button, QIcon::Normal), light);
    }
    // The add picture keeps its own colours.
    EXPECT_EQ(ColoursIn(*BarButton(bar, IDC_ADD_FILES), QIcon::Normal),
              (std::set<QRgb>{0xFF000000, 0xFFFFFF00, 0xFFFFFFFF}));

    // A later change of scheme is followed.
    dark.setColor(QPalette::ButtonText, QColor(0x20, 0x80, 0xF0));
    bar.setPalette(dark);
    EXPECT_EQ(ColoursIn(*BarButton(bar, IDC_STOP), QIcon::Normal), (std::set<QRgb>{0xFF2080F0}));
}

// On a dark scheme a disabled one-colour picture takes the scheme's disabled text colour; the
// style's own dimming would leave it nearly as bright as an enabled one.
TEST_F(BarTest, DisabledPicturesTakeTheDisabledTextColourOfADarkScheme) {
    QPalette dark = bar.palette();
    dark.setColor(QPalette::ButtonText, QColor(0xEF, 0xEF, 0xEF));
    dark.setColor(QPalette::Button, QColor(0x31, 0x31, 0x31));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x6E, 0x6E, 0x6E));
    bar.setPalette(dark);
    ModalCloser closer;
    bar.InitializeBar();

    struct Case {
        QIcon::Mode mode;
        QRgb colour;
    };
    const Case cases[] = {{QIcon::Normal, 0xFFEFEFEF}, {QIcon::Disabled, 0xFF6E6E6E}};
    for (QPushButton* button : {BarButton(bar, IDC_STOP), BarButton(bar, IDC_PLAY),
                                BarButton(bar, IDC_PAUSE), BarButton(bar, IDOK)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(button->objectName().toStdString() +
                         (c.mode == QIcon::Normal ? " enabled" : " disabled"));
            EXPECT_EQ(ColoursIn(*button, c.mode), (std::set<QRgb>{c.colour}));
            // The same shape in either colour.
            const QImage normal = PictureIn(*button, QIcon::Normal);
            const QImage disabled = PictureIn(*button, QIcon::Disabled);
            for (int y = 0; y < normal.height(); ++y) {
                for (int x = 0; x < normal.width(); ++x)
                    ASSERT_EQ(qAlpha(normal.pixel(x, y)), qAlpha(disabled.pixel(x, y)));
            }
        }
    }
}

// The program icon (window and tray) keeps its black lettering readable on a dark panel: each
// dark pixel of the lettering has light pixels near it.
TEST(ProgramIconTest, TheLetteringShowsOnADarkPanel) {
    const QColor panel(0x20, 0x20, 0x20);
    for (const int side : {16, 32}) {
        SCOPED_TRACE(side);
        QImage shown(side, side, QImage::Format_ARGB32);
        shown.fill(panel);
        {
            QPainter painter(&shown);
            painter.drawPixmap(0, 0, appicons::LoadIconGroup(appicons::kProgram).pixmap(side));
        }
        const auto lightness = [&shown](int x, int y) { return qGray(shown.pixel(x, y)); };
        int lettering = 0;
        int unseen = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (lightness(x, y) >= 0x40)
                    continue;
                // Dark: panel or lettering. A light pixel within two of it makes it stand out.
                bool nearLight = false;
                for (int dy = -2; dy <= 2; ++dy) {
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < side && ny < side &&
                            lightness(nx, ny) > 0xA0)
                            nearLight = true;
                    }
                }
                ++lettering;
                unseen += nearLight ? 0 : 1;
            }
        }
        EXPECT_GT(lettering, side); // the lettering is there, in black
        EXPECT_EQ(unseen, 0) << "of " << lettering << " dark pixels";
    }
}

TEST_F(BarTest, TheDragHandleSaysThatDraggingItMovesTheBar) {
    ModalCloser closer;
    bar.InitializeBar();
    EXPECT_EQ(bar.Control(IDC_MOVE)->accessibleDescription(),
              QString::fromUtf8("ドラッグするとバーを移動します。"));
}

// The handle is not a flat strip like the surface: it shows a grip of dots in the scheme's shadow
// and light colours, under a light scheme and a dark one.
TEST_F(BarTest, TheDragHandleShowsAGripInTheSchemesColours) {
    struct Scheme {
        const char* name;
        QColor surface;
        QColor shadow;
        QColor light;
    };
    const Scheme schemes[] = {
        {"light", QColor(0xE0, 0xE0, 0xE0), QColor(0x80, 0x80, 0x80), QColor(0xFF, 0xFF, 0xFF)},
        {"dark", QColor(0x30, 0x30, 0x30), QColor(0x10, 0x10, 0x10), QColor(0x60, 0x60, 0x60)},
    };
    ModalCloser closer;
    bar.InitializeBar();
    bar.show();
    for (const Scheme& scheme : schemes) {
        SCOPED_TRACE(scheme.name);
        QPalette palette = bar.palette();
        for (const QPalette::ColorRole surface : {QPalette::Window, QPalette::Button})
            palette.setColor(surface, scheme.surface);
        palette.setColor(QPalette::Dark, scheme.shadow);
        palette.setColor(QPalette::Light, scheme.light);
        bar.setPalette(palette);
        const QImage handle =
            bar.Control(IDC_MOVE)->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        std::map<QRgb, int> counts;
        for (int y = 0; y < handle.height(); ++y) {
            for (int x = 0; x < handle.width(); ++x)
                ++counts[handle.pixel(x, y)];
        }
        // A few dots down the handle, each a shadow pixel with its light one.
        EXPECT_GE(counts[scheme.shadow.rgb()], 3);
        EXPECT_EQ(counts[scheme.light.rgb()], counts[scheme.shadow.rgb()]);
        // Most of it is still the surface.
        EXPECT_GT(counts[scheme.surface.rgb()], handle.width() * handle.height() / 2);
    }
}
