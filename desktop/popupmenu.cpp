/*
 * Builds Qt menus from tables, then edits and runs them by command id. FillMenuTable stores each
 * id as its action's data; the edit functions search for that id, and TrackMenu reads it back from
 * the chosen action.
 */
#include "popupmenu.h"

#include <QAction>
#include <QMenu>

namespace {

QAction* FindItem(QMenu& menu, int id) {
    for (QAction* action : menu.actions()) {
        // A separator gets no data here, which would read as id 0.
        if (!action->isSeparator() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<QMenu> LoadMenuTable(std::span<const MenuItem> items, QWidget* owner) {
    auto menu = std::make_unique<QMenu>(owner);
    FillMenuTable(*menu, items);
    return menu;
}

void FillMenuTable(QMenu& menu, std::span<const MenuItem> items) {
    menu.clear();
    for (const MenuItem& item : items) {
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
    }
    // Separators are shown as they stand, also next to each other or at the end.
    menu.setSeparatorsCollapsible(false);
}

void DeleteMenuItem(QMenu& menu, int id) {
    // removeAction only takes the action out of the menu; it stays the menu's child and is
    // destroyed with it.
    if (QAction* action = FindItem(menu, id))
        menu.removeAction(action);
}

void ModifyMenuItem(QMenu& menu, int id, const QString& text) {
    if (QAction* action = FindItem(menu, id))
        action->setText(text);
}

void EnableMenuItem(QMenu& menu, int id, bool enable) {
    if (QAction* action = FindItem(menu, id))
        action->setEnabled(enable);
}

int TrackMenu(QMenu& menu, const QPoint& point) {
    const QAction* chosen = menu.exec(point);
    // 0 cannot be mistaken for an item, since the tables keep that id for separators.
    return chosen != nullptr ? chosen->data().toInt() : 0;
}
