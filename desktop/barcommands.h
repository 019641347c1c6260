#pragma once

class PlayerCore;
class QWidget;

// What the tray icon, the menus and the drags see of the bar and may ask of it; the bar
// implements it. Commands go by the ids the bar's buttons and menu items send (controlids.h), so
// the bar's own rules hold for them.
class BarCommands {
public:
    virtual ~BarCommands() = default;

    // Runs the command with the given id, as the bar's buttons send it.
    virtual void OnCommand(int id) = 0;
    // Whether the bar's control with the given id is enabled now; the menus offer only what the
    // bar's buttons do.
    virtual bool IsControlEnabled(int id) const = 0;
    // The bar's control with the given id, or null.
    virtual QWidget* Control(int id) const = 0;
    // The track list, the current and previous entries and the play mode, by which the menus
    // label their next and previous items.
    virtual const PlayerCore& Player() const = 0;
    // True while the properties sheet is open; the tray's presses and menu items are dropped.
    virtual bool SheetOpen() const = 0;
    // The bar's window: the menus' parent, what the drags move.
    virtual QWidget& Window() = 0;
};
