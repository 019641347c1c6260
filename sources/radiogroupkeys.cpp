/*
 * Makes a group of radio buttons behave as one Tab stop whose arrow keys follow the vector's
 * order. The event filter turns an arrow press into focus and a click on another radio; if that
 * click changes the checked radio, its toggled signal runs UpdateTabStop, which moves the Tab stop
 * along.
 */
#include "radiogroupkeys.h"

#include <QKeyEvent>
#include <QRadioButton>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// +1 for the next radio, -1 for the previous, 0 for a key that does not move.
int StepOf(const QKeyEvent& key) {
    // Arrows on the numeric keypad carry KeypadModifier, so it is ignored; with Shift, Ctrl or Alt
    // held the key is no move.
    if (key.modifiers() & ~Qt::KeypadModifier)
        return 0;
    switch (key.key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        return 1;
    case Qt::Key_Up:
    case Qt::Key_Left:
        return -1;
    default:
        return 0;
    }
}

} // namespace

// The base class is initialised before m_radios, so front() is read before the vector is moved
// from.
RadioGroupKeys::RadioGroupKeys(std::vector<QRadioButton*> radios)
    : QObject(radios.empty() ? nullptr : radios.front()), m_radios(std::move(radios)) {
    for (QRadioButton* radio : m_radios) {
        radio->installEventFilter(this);
        // Checked by a click, a key or the page's own setting.
        connect(radio, &QRadioButton::toggled, this, &RadioGroupKeys::UpdateTabStop);
    }
    UpdateTabStop();
}

RadioGroupKeys::~RadioGroupKeys() = default;

void RadioGroupKeys::UpdateTabStop() {
    const auto checked = std::find_if(m_radios.begin(), m_radios.end(),
                                      [](const QRadioButton* radio) { return radio->isChecked(); });
    const QRadioButton* stop = checked != m_radios.end() ? *checked
                               : m_radios.empty()        ? nullptr
                                                         : m_radios.front();
    for (QRadioButton* radio : m_radios) {
        const Qt::FocusPolicy policy = radio->focusPolicy();
        // Only the Tab bit changes; focus by click stays as the radio had it.
        radio->setFocusPolicy(radio == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                            : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

bool RadioGroupKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int step = StepOf(*static_cast<const QKeyEvent*>(event));
    const auto at = std::find(m_radios.begin(), m_radios.end(), watched);
    if (step == 0 || at == m_radios.end())
        return QObject::eventFilter(watched, event);
    const auto count = static_cast<std::ptrdiff_t>(m_radios.size());
    std::ptrdiff_t index = at - m_radios.begin();
    // The next radio that can take the focus; a disabled or hidden one is passed over.
    for (std::ptrdiff_t tried = 1; tried < count; ++tried) {
        // Adding count keeps the remainder from going negative: of three radios, Up at index 0
        // gives (0 - 1 + 3) % 3 = 2.
        index = (index + step + count) % count;
        QRadioButton* next = m_radios[static_cast<std::size_t>(index)];
        if (next->isEnabled() && next->isVisibleTo(next->window())) {
            next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            next->click();
            break;
        }
    }
    // The arrow is consumed even when no other radio could take it, so Qt's own arrow handling
    // never runs for it.
    return true;
}
