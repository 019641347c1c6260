#pragma once

#include <QObject>

class BarCommands;
class BarMenu;
class QEvent;
class QMenu;

// The tray menu as the icon exports it to tray hosts that draw the menu themselves. Some hosts
// read the menu once, when the icon registers, and afterwards only when the menu says that its
// layout changed; so the menu follows the bar as the bar changes, not only when a host asks to
// show it. It watches what the menu's items depend on: the transport buttons' enabled states, the
// bar's title (each play, stop, pause and advance), its window state (minimised) and the track
// list; the bar tells it of the rest (MayHaveChanged: the play mode, the properties sheet, a
// command). Once a change is complete the menu is brought to what the bar offers then, and only
// the items that differ are replaced: each replacement tells the host of a new layout revision,
// and nothing is sent when nothing changed. While the properties sheet is open it offers nothing.
class TrayMenuExport : public QObject {
    Q_OBJECT

public:
    // The menu is a child of the bar's window, so that it outlives the icon that exports it.
    TrayMenuExport(BarCommands& bar, BarMenu& menu, QObject* parent);

    QMenu& Menu() const { return *m_menu; }
    // What the menu offers may have changed: it follows once the change is complete, from the
    // event loop, once for any number of calls.
    void MayHaveChanged();
    // Brings the menu to what the bar offers now.
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BarCommands& m_bar;
    BarMenu& m_barMenu;
    QMenu* m_menu;
    bool m_scheduled = false;
};
