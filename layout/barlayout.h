#pragma once

#include "controlids.h"
#include "layouttable.h"

#include <QFont>

#include <array>

// The bar: its size and its controls in the order they are created, which is also the order of
// the tab stops, in dialog units of the bar font.
namespace barlayout {

inline constexpr int kWidth = 159;
inline constexpr int kHeight = 12;

enum class Kind { ComboBox, PushButton, MoveButton, HiddenButton };

// One control of the bar: what kind of widget it is and where it sits. For the combo box the
// rectangle's height is that of its closed field.
struct Control {
    Kind kind;
    ControlPlace place;
};

inline constexpr int kComboDroppedHeight = 201; // the combo box's height with its list dropped

inline constexpr std::array<Control, 9> kControls{{
    {Kind::ComboBox, {IDC_TRACKS, "IDC_TRACKS", {38, 0, 70, 12}}},
    {Kind::PushButton, {IDC_ADD_FILES, "IDC_ADD_FILES", {126, 0, 16, 12}}},
    {Kind::PushButton, {IDCANCEL, "IDCANCEL", {109, 0, 16, 12}}},
    {Kind::PushButton, {IDC_PLAY, "IDC_PLAY", {8, 1, 9, 10}}},
    {Kind::PushButton, {IDC_STOP, "IDC_STOP", {17, 1, 9, 10}}},
    {Kind::PushButton, {IDC_PAUSE, "IDC_PAUSE", {27, 1, 9, 10}}},
    {Kind::PushButton, {IDOK, "IDOK", {146, 0, 13, 12}}},
    {Kind::MoveButton, {IDC_MOVE, "IDC_MOVE", {0, 0, 6, 12}}},
    {Kind::HiddenButton, {IDC_PROPERTIES, "IDC_PROPERTIES", {69, 0, 11, 11}}},
}};

// 9 point "ＭＳ Ｐゴシック", then the Japanese fallbacks found on Linux desktops.
QFont BarFont();

} // namespace barlayout
