#pragma once

class BarCommands;
class QContextMenuEvent;
class QMenu;
class QPoint;

// The bar's context menu and the tray icon's menu. The next and previous items name the tracks
// those commands would start; a chosen item runs as the bar's command of its id.
class BarMenu {
public:
    explicit BarMenu(BarCommands& bar);

    void ShowBarMenu(const QPoint& point);
    // At the cursor, with the bar brought to the front.
    void ShowTrayMenu();
    // Loads the tray menu into menu as the bar's state offers it now.
    void FillTrayMenu(QMenu& menu);
    void LabelTrackItems(QMenu& menu);
    // The list's items as the list stands: nothing to save while it is empty.
    void EnableListItems(QMenu& menu);
    // Context-menu requests on the bar's controls, and Shift+F10, reach the bar's own
    // contextMenuEvent, which hands them to ShowFor.
    void ForwardMenuRequests();
    // The bar's menu for a context-menu request on the bar.
    void ShowFor(QContextMenuEvent& event);

private:
    // Shows a loaded menu at point and runs the chosen item's command.
    void TrackAndRun(QMenu& menu, const QPoint& point);

    BarCommands& m_bar;
};
