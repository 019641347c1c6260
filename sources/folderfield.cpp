/*
 * Gives a read-only field two ways to be emptied, a key filter and a context menu item, both
 * ending in the caller's clear callback. The field's text is not touched here, so clear must
 * update it.
 */
#include "folderfield.h"

#include "texts.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <memory>
#include <utility>

namespace {

// Delete and Backspace, which a read-only field ignores, empty it.
class ClearKeys : public QObject {
public:
    ClearKeys(QLineEdit& field, std::function<void()> clear)
        : QObject(&field), m_clear(std::move(clear)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            // With a modifier held, as in Ctrl+Backspace, the key goes on to the field as usual.
            if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) &&
                key->modifiers() == Qt::NoModifier) {
                m_clear();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_clear;
};

} // namespace

void MakeFolderFieldClearable(QLineEdit& field, std::function<void()> clear) {
    // The filter is a child of the field and is deleted with it. clear is copied, not moved,
    // because the menu lambda below needs it too.
    field.installEventFilter(new ClearKeys(field, clear));
    // The field's own menu (copy, select all), and the item that empties it.
    field.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        &field, &QWidget::customContextMenuRequested, &field, [&field, clear](const QPoint& at) {
            const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
            menu->addSeparator();
            QAction* clearItem = menu->addAction(QString::fromUtf8(texts::kClearFolder));
            clearItem->setObjectName(QStringLiteral("clearFolder"));
            // exec gives null when the menu is dismissed, which never equals clearItem.
            if (menu->exec(field.mapToGlobal(at)) == clearItem)
                clear();
        });
}
