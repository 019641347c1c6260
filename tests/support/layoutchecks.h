#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// What a user sees of a window's layout, whatever its numbers: every control lies inside the
// window and no two of them cover each other.

// The control's rectangle in the window's coordinates.
inline QRect RectIn(const QWidget& window, const QWidget& control) {
    return QRect(control.mapTo(&window, QPoint(0, 0)), control.size());
}

inline void ExpectInsideAndApart(const QWidget& window, const std::vector<QWidget*>& controls) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QRect rect = RectIn(window, *controls[i]);
        EXPECT_TRUE(window.rect().contains(rect))
            << controls[i]->objectName().toStdString() << " lies outside its window";
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(rect.intersects(RectIn(window, *controls[j])))
                << controls[i]->objectName().toStdString() << " overlaps "
                << controls[j]->objectName().toStdString();
        }
    }
}
