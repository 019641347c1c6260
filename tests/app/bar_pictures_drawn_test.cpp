// The pictures the player shows, PNGs drawn at build time, are its SVG files' pictures: each
// size of each picture as Qt SVG draws that file at that size.
#include "appicons.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The SVG file drawn into a square of that many pixels, as Qt's SVG icon engine draws it.
QImage Drawn(const char* svg, int pixels) {
    QSvgRenderer renderer(QStringLiteral(LUMBRA_SOURCE_DIR "/resources/icons/") +
                          QString::fromLatin1(svg));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    if (!renderer.isValid())
        return {};
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

// The first pixel at which some channel (premultiplied) differs by more than 1, or an empty
// string when none does.
std::string FirstDifference(const QImage& shown, const QImage& drawn) {
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int most =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (most > 1) {
                return "at " + std::to_string(x) + "," + std::to_string(y) + " shown " +
                       QString::number(p, 16).toStdString() + ", drawn " +
                       QString::number(q, 16).toStdString();
            }
        }
    }
    return {};
}

struct Case {
    int group;
    const char* svg;
    int side;         // the size asked of the icon
    qreal pixelRatio; // the screen's device pixels per pixel
};

std::vector<Case> Cases() {
    const int button = appicons::kButtonIconSize.width();
    std::vector<Case> cases;
    const std::pair<int, const char*> buttons[] = {
        {appicons::kPlayShown, "playshown.svg"},
        {appicons::kPause, "pause.svg"},
        {appicons::kPlay, "play.svg"},
        {appicons::kStop, "stop.svg"},
        {appicons::kAdd, "add.svg"},
        {appicons::kExit, "exit.svg"},
    };
    for (const auto& [group, svg] : buttons) {
        cases.push_back({group, svg, button, 1});
        cases.push_back({group, svg, button, 2});
    }
    // The program icon: its 16-pixel drawing at 16, its 32-pixel one at every larger size.
    cases.push_back({appicons::kProgram, "app16.svg", 16, 1});
    for (const int side : {22, 24, 32, 48, 64})
        cases.push_back({appicons::kProgram, "app32.svg", side, 1});
    for (const int side : {16, 24, 32})
        cases.push_back({appicons::kProgram, "app32.svg", side, 2});
    return cases;
}

} // namespace

TEST(BarPicturesDrawnTest, EachSizeOfEachPictureIsItsSvgFileDrawnAtThatSize) {
    for (const Case& c : Cases()) {
        const int pixels = static_cast<int>(c.side * c.pixelRatio);
        SCOPED_TRACE(std::string(c.svg) + " at " + std::to_string(c.side) + " x " +
                     std::to_string(c.pixelRatio));
        const QImage drawn = Drawn(c.svg, pixels);
        ASSERT_FALSE(drawn.isNull());
        const QImage shown =
            appicons::LoadIconGroup(c.group).pixmap(QSize(c.side, c.side), c.pixelRatio).toImage();
        // As many pixels as the screen has for it (without a doubled picture, half as many).
        ASSERT_EQ(shown.size(), QSize(pixels, pixels));
        EXPECT_EQ(FirstDifference(shown, drawn), "");
    }
}
