#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>

// The program's pictures, each known by a number of its own; LoadIconGroup finds the picture's
// files (PNGs compiled in under :/icons/, named by what they show) by it.
namespace appicons {

inline constexpr int kProgram = 128;   // the program icon, 16 x 16 to 64 x 64
inline constexpr int kPlayShown = 131; // the play-shown button's picture
inline constexpr int kPause = 135;     // the pause button's
inline constexpr int kPlay = 136;      // the play button's
inline constexpr int kStop = 137;      // the stop button's
inline constexpr int kAdd = 138;       // the add-files button's
inline constexpr int kExit = 139;      // the exit button's

// Every button picture is 32 x 32 and shown at that size, centred on its button.
inline constexpr QSize kButtonIconSize{32, 32};

// The picture with that number (for the program icon, all of its sizes; for a button picture,
// kButtonIconSize and twice that); a null icon for a number the program does not have.
QIcon LoadIconGroup(int group);

// The picture for a button: the transport and exit pictures, drawn in one colour, are drawn in
// ink instead of black, and in disabledInk on a disabled button; the others as LoadIconGroup
// gives them.
QIcon LoadButtonPicture(int group, const QColor& ink, const QColor& disabledInk);

} // namespace appicons
