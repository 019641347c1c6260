#pragma once

#include <QByteArrayView>
#include <QString>
#include <QSystemTrayIcon>

namespace trayicon {

// The presses on the tray icon that the bar acts on, as its handler tells them apart.
enum PressNotice : int {
    kNoNotice = 0, // a press the bar does not act on
    kPress,        // a single press of the primary button: play or pause
    kDoubleClick,  // a double click: the properties sheet
    kMenuPress,    // the press that asks for the icon's menu
};

// The notice that an activation of the icon stands for; kNoNotice for one the bar does not act
// on.
PressNotice NoticeFor(QSystemTrayIcon::ActivationReason reason);

// The tooltip as the icon stores it: at most 63 bytes of UTF-8, never cut inside a character.
QString ToolTipText(QByteArrayView utf8);

} // namespace trayicon
