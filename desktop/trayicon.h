#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

class BarCommands;
class BarMenu;
class QIcon;
class QMenu;
class QTimer;
class TrayMenuExport;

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

// The tray icon: one icon in the desktop's notification area while the bar's window exists;
// without a tray host it comes once one appears. Its presses and its menu's items run as the
// bar's commands, and are dropped while the properties sheet is open. The icon and its exported
// menu are children of the bar's window.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    // icon is the program icon the tray shows; it is read when the icon is made.
    TrayIcon(BarCommands& bar, BarMenu& menu, const QIcon& icon);
    ~TrayIcon() override;

    void Add();
    void Remove();
    // An activation of the tray icon, as the notice it stands for.
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    // A press on the tray icon, as the notice it stands for.
    void OnPress(trayicon::PressNotice notice);
    // The menu the icon exports to hosts that draw it themselves, made on first use; it follows
    // the bar's state as it changes (TrayMenuExport).
    QMenu* ExportedMenu();
    // What the exported menu offers may have changed in a way it does not see itself (the play
    // mode, the properties sheet, a command).
    void MenuMayHaveChanged();
    // An item chosen in the exported menu.
    void OnMenuItem(int id);

private:
    void WaitForHost();

    BarCommands& m_bar;
    BarMenu& m_menu;
    const QIcon& m_icon;
    QSystemTrayIcon* m_notifyIcon = nullptr; // while the bar's window exists and a tray host does
    QTimer* m_trayHostWait = nullptr;        // looks for a tray host while there is none
    TrayMenuExport* m_trayMenu = nullptr;    // the exported tray menu, once made
};
