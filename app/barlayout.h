#pragma once

#include "controlids.h"

#include <QFont>

#include <array>

// The bar: its size and its controls in the order they are created, which is also the order of
// the tab stops, in dialog units of the bar font.
namespace barlayout {

inline constexpr int kWidth = 159;
inline constexpr int kHeight = 12;

enum class Kind { ComboBox, PushButton, MoveButton, HiddenButton };

struct Control {
    int id;
    const char* name; // the widget's object name
    Kind kind;
    int x;
    int y;
    int width;
    int height; // for the combo box, the height of its closed field
};

inline constexpr int kComboDroppedHeight = 201; // the combo box's height with its list dropped

inline constexpr std::array<Control, 9> kControls{{
    {IDC_TRACKS, "IDC_TRACKS", Kind::ComboBox, 38, 0, 70, 12},
    {IDC_ADD_FILES, "IDC_ADD_FILES", Kind::PushButton, 126, 0, 16, 12},
    {IDCANCEL, "IDCANCEL", Kind::PushButton, 109, 0, 16, 12},
    {IDC_PLAY, "IDC_PLAY", Kind::PushButton, 8, 1, 9, 10},
    {IDC_STOP, "IDC_STOP", Kind::PushButton, 17, 1, 9, 10},
    {IDC_PAUSE, "IDC_PAUSE", Kind::PushButton, 27, 1, 9, 10},
    {IDOK, "IDOK", Kind::PushButton, 146, 0, 13, 12},
    {IDC_MOVE, "IDC_MOVE", Kind::MoveButton, 0, 0, 6, 12},
    {IDC_PROPERTIES, "IDC_PROPERTIES", Kind::HiddenButton, 69, 0, 11, 11},
}};

// 9 point "ＭＳ Ｐゴシック", then the Japanese fallbacks found on Linux desktops.
QFont BarFont();

} // namespace barlayout
