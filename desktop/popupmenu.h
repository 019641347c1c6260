#pragma once

#include <QPoint>
#include <QString>

#include <memory>
#include <span>

class QMenu;
class QWidget;

// One item of a menu table: a command id and its text; id 0 is a separator.
struct MenuItem {
    int id;
    const char* text;
};

// A popup menu built fresh from its table each time it is shown. Each action carries its
// command id as data.
std::unique_ptr<QMenu> LoadMenuTable(std::span<const MenuItem> items, QWidget* owner);
// Replaces what the menu holds with the table's items, as LoadMenuTable loads them.
void FillMenuTable(QMenu& menu, std::span<const MenuItem> items);

// Removes the item with this id; an id that is not in the menu changes nothing.
void DeleteMenuItem(QMenu& menu, int id);
// Replaces the text of the item with this id; the item keeps its id.
void ModifyMenuItem(QMenu& menu, int id, const QString& text);

// Enables or greys out the item with this id; an id that is not in the menu changes nothing.
void EnableMenuItem(QMenu& menu, int id, bool enable);

// Shows the menu with its top-left corner at point and returns the id chosen, or 0 when the
// menu was closed without a choice.
int TrackMenu(QMenu& menu, const QPoint& point);
