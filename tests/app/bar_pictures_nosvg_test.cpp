// The bar shows its pictures without loading Qt SVG, whose library and plugins would cost the
// player memory. This executable does not link Qt SVG: whatever of it is mapped, showing the
// bar loaded.
#include "bar_support.h"

#include "appicons.h"

#include <QByteArray>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>

namespace {

QByteArray Mapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    return maps.readAll();
}

// Qt SVG's library, its icon engine and its image format plugin.
const char* const kSvgFiles[] = {"libQt6Svg", "libqsvgicon", "libqsvg.so"};

} // namespace

// One test, in this order: once Qt SVG is loaded it stays for the process's life.
TEST_F(BarTest, ShowingThePicturesLoadsNoQtSvg) {
    ASSERT_TRUE(bar.InitializeBar());
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Every picture drawn: the buttons as the bar paints them, the program icon at its sizes.
    ASSERT_FALSE(bar.grab().toImage().isNull());
    for (const int side : {16, 22, 24, 32, 48, 64})
        ASSERT_FALSE(bar.windowIcon().pixmap(side).isNull()) << side;

    QByteArray mapped = Mapped();
    ASSERT_TRUE(mapped.contains("libQt6Gui")); // the list is read
    for (const char* file : kSvgFiles)
        EXPECT_FALSE(mapped.contains(file)) << file;

    // What the check would see of a picture that is an SVG file: it loads Qt SVG here.
    const QIcon svg(QStringLiteral(LUMBRA_SOURCE_DIR "/resources/icons/play.svg"));
    ASSERT_FALSE(svg.pixmap(appicons::kButtonIconSize).isNull());
    mapped = Mapped();
    EXPECT_TRUE(mapped.contains("libQt6Svg"));
    EXPECT_TRUE(mapped.contains("libqsvgicon"));
}
