#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

// Dialog units of a font, which keep the layout's sizes in proportion to the bar's font: the
// base width is the average width of the Latin letters, the base height the font's height;
// x units are x * base width / 4 pixels, y units y * base height / 8, rounded to the nearest
// pixel. A rectangle's edges are converted (so its size may differ by one pixel from Size's).
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int baseWidth, int baseHeight);

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;
    QSize Size(int width, int height) const;

private:
    int m_baseWidth;
    int m_baseHeight;
};
