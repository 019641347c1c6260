// What a screen reader and a dark colour scheme make of the bar once it has started.
#include "bar_support.h"

#include "appicons.h"

#include <QImage>
#include <QPalette>
#include <QPushButton>

#include <set>

namespace {

// The colours of the opaque pixels of a button's picture.
std::set<QRgb> PictureColours(const QPushButton& button) {
    const QImage image = button.icon()
                             .pixmap(appicons::kButtonIconSize, QIcon::Normal)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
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
        {IDOK, "Broviscaを終了します。"},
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
    for (QPushButton* button :
         {bar.m_stopButton, bar.m_playButton, bar.m_pauseButton, bar.m_exitButton}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(PictureColours(*button), light);
    }
    // The add picture keeps its own colours.
    EXPECT_EQ(PictureColours(*bar.m_addButton),
              (std::set<QRgb>{0xFF000000, 0xFFFFFF00, 0xFFFFFFFF}));

    // A later change of scheme is followed.
    dark.setColor(QPalette::ButtonText, QColor(0x20, 0x80, 0xF0));
    bar.setPalette(dark);
    EXPECT_EQ(PictureColours(*bar.m_stopButton), (std::set<QRgb>{0xFF2080F0}));
}
