#pragma once

#include <QByteArrayView>
#include <QString>
#include <QSystemTrayIcon>

// The tray icon's notices are the mouse messages that happened over it, as the bar's handler
// decides by them.
namespace trayicon {

inline constexpr int kLeftButtonDown = 0x0201;
inline constexpr int kLeftButtonDoubleClick = 0x0203;
inline constexpr int kRightButtonDown = 0x0204;

// The notice that an activation of the icon stands for; 0 for one the bar does not act on.
int NoticeFor(QSystemTrayIcon::ActivationReason reason);

// The tooltip as the icon stores it: at most 63 bytes of UTF-8, never cut inside a character.
QString ToolTipText(QByteArrayView utf8);

} // namespace trayicon
