#include "leftpressfocus.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

// Gives the focus as Qt would give it to a control whose focus policy still took clicks, for the
// left button only.
// Qt gives the focus before any event filter sees the press, so the control's own policy no
// longer has ClickFocus, and this gives it instead.
class LeftPressFocus : public QObject {
public:
    LeftPressFocus(QWidget& control, Qt::FocusPolicy policy)
        : QObject(&control), m_control(control), m_policy(policy) {}

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        // Only what comes from the window system focuses, as in Qt.
        if (event->spontaneous() && Focuses(*event) && m_control.isEnabled() &&
            !m_control.hasFocus())
            m_control.setFocus(Qt::MouseFocusReason);
        return false;
    }

private:
    bool Focuses(const QEvent& event) const {
        switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
        case QEvent::Wheel:
            return (m_policy & Qt::WheelFocus) == Qt::WheelFocus;
        default:
            return false;
        }
    }

    QWidget& m_control;
    const Qt::FocusPolicy m_policy;
};

} // namespace

void TakeFocusFromLeftPressOnly(QWidget& control) {
    const Qt::FocusPolicy policy = control.focusPolicy();
    if ((policy & Qt::ClickFocus) == 0)
        return;
    control.setFocusPolicy((policy & Qt::TabFocus) != 0 ? Qt::TabFocus : Qt::NoFocus);
    control.installEventFilter(new LeftPressFocus(control, policy));
}
