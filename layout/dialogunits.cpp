#include "dialogunits.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace {

// a * b / c, rounded half away from zero.
int MulDiv(int a, int b, int c) {
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = c / 2;
    const std::int64_t rounded = product >= 0 ? (product + half) / c : (product - half) / c;
    return static_cast<int>(rounded);
}

} // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseWidth = std::max(1, (letters / 26 + 1) / 2);
    m_baseHeight = std::max(1, metrics.height());
}

DialogUnits::DialogUnits(int baseWidth, int baseHeight)
    : m_baseWidth(std::max(1, baseWidth)), m_baseHeight(std::max(1, baseHeight)) {}

int DialogUnits::X(int units) const {
    return MulDiv(units, m_baseWidth, 4);
}

int DialogUnits::Y(int units) const {
    return MulDiv(units, m_baseHeight, 8);
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    // The edges are converted, not the sizes, so that controls that meet in units meet in pixels
    // and a control at the far edge ends at the far edge.
    return {QPoint(X(x), Y(y)), QPoint(X(x + width) - 1, Y(y + height) - 1)};
}

QSize DialogUnits::Size(int width, int height) const {
    return {X(width), Y(height)};
}
