// The six button pictures as they are drawn: the size, place and colours of each.
#include "appicons.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kLightGrey = 0xFFC0C0C0;

QImage Picture(int group) {
    return appicons::LoadIconGroup(group).pixmap(32, 32).toImage().convertToFormat(
        QImage::Format_ARGB32);
}

bool Opaque(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y)) != 0;
}

QRect OpaqueBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (Opaque(image, x, y))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The mean place of the pixels of each colour.
struct ColourPlace {
    double x = 0;
    double y = 0;
    int count = 0;
};

std::map<QRgb, ColourPlace> Colours(const QImage& image) {
    std::map<QRgb, ColourPlace> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!Opaque(image, x, y))
                continue;
            ColourPlace& place = colours[image.pixel(x, y)];
            place.x += x;
            place.y += y;
            ++place.count;
        }
    }
    for (auto& [colour, place] : colours) {
        place.x /= place.count;
        place.y /= place.count;
    }
    return colours;
}

} // namespace

TEST(BarPicturesTest, EachPictureHasItsSizeAndColoursInTheMiddleOfItsIcon) {
    struct Case {
        const char* name;
        int group;
        QSize size; // of the opaque part
        std::set<QRgb> colours;
    };
    const std::vector<Case> cases{
        {"stop", appicons::kStop, {4, 4}, {kBlack}},
        {"play", appicons::kPlay, {5, 9}, {kBlack}},
        {"pause", appicons::kPause, {5, 6}, {kBlack}},
        {"add", appicons::kAdd, {22, 16}, {kBlack, kYellow, kWhite}},
        {"exit", appicons::kExit, {13, 13}, {kBlack}},
        {"play-shown",
         appicons::kPlayShown,
         {18, 11},
         {kBlack, kBlue, kGreen, kRed, kYellow, kLightGrey}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = Picture(c.group);
        ASSERT_EQ(image.size(), QSize(32, 32));
        const QRect bounds = OpaqueBounds(image);
        EXPECT_EQ(bounds.size(), c.size);
        // In the middle: the centre of the picture is within a pixel of the icon's.
        EXPECT_LE(std::abs(bounds.left() + bounds.right() - 31), 2) << bounds.left();
        EXPECT_LE(std::abs(bounds.top() + bounds.bottom() - 31), 2) << bounds.top();
        std::set<QRgb> seen;
        for (const auto& [colour, place] : Colours(image))
            seen.insert(colour);
        EXPECT_EQ(seen, c.colours);
    }
}

TEST(BarPicturesTest, TheExitRingIsClosedAroundItsBar) {
    const QImage image = Picture(appicons::kExit);
    const QRect bounds = OpaqueBounds(image);
    // Down the middle column: ring, gap, bar, gap, ring.
    std::vector<bool> runs;
    const int middle = (bounds.left() + bounds.right()) / 2;
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        const bool opaque = Opaque(image, middle, y);
        if (runs.empty() || runs.back() != opaque)
            runs.push_back(opaque);
    }
    EXPECT_EQ(runs, (std::vector<bool>{true, false, true, false, true}));
    // The bar is 3 pixels wide.
    const int barRow = (bounds.top() + bounds.bottom()) / 2;
    int width = 0;
    for (int x = bounds.left() + 3; x <= bounds.right() - 3; ++x)
        width += Opaque(image, x, barRow) ? 1 : 0;
    EXPECT_EQ(width, 3);
}

TEST(BarPicturesTest, ThePartsOfThePicturesSitWhereTheyBelong) {
    // Add: a yellow folder whose white tab is at its upper right.
    const std::map<QRgb, ColourPlace> add = Colours(Picture(appicons::kAdd));
    const QRect folder = OpaqueBounds(Picture(appicons::kAdd));
    const QPointF centre = QRectF(folder).center();
    EXPECT_GT(add.at(kWhite).x, centre.x());
    EXPECT_LT(add.at(kWhite).y, centre.y());
    EXPECT_GT(add.at(kYellow).count, add.at(kWhite).count);

    // Play-shown: a blue strip on top, the green word, then red, yellow and grey from left to
    // right along the bottom.
    const std::map<QRgb, ColourPlace> shown = Colours(Picture(appicons::kPlayShown));
    EXPECT_LT(shown.at(kBlue).y, shown.at(kGreen).y);
    EXPECT_LT(shown.at(kGreen).y, shown.at(kRed).y);
    EXPECT_DOUBLE_EQ(shown.at(kRed).y, shown.at(kYellow).y);
    EXPECT_DOUBLE_EQ(shown.at(kYellow).y, shown.at(kLightGrey).y);
    EXPECT_LT(shown.at(kRed).x, shown.at(kYellow).x);
    EXPECT_LT(shown.at(kYellow).x, shown.at(kLightGrey).x);
}
