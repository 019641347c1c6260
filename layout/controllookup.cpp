/*
 * Stores ids as properties on the widgets and finds one by searching root's descendants, not root
 * itself.
 */
#include "controllookup.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr char kControlIdProperty[] = "controlId";

} // namespace

void TagControl(QWidget* control, int id) {
    control->setProperty(kControlIdProperty, id);
}

QWidget* ControlById(const QWidget* root, int id) {
    if (root == nullptr)
        return nullptr;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        const QVariant value = child->property(kControlIdProperty);
        // An untagged widget's invalid value converts to 0, so without isValid it would match id
        // 0.
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}
