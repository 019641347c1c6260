#pragma once

#include <QObject>

#include <vector>

class QRadioButton;

// The keyboard of a group of exclusive radio buttons, as in the desktop's own dialogs: the group
// is one stop of Tab, entered at its checked radio (at the first while none is checked), and an
// arrow key moves to the next radio of the group (Down, Right) or the previous one (Up, Left),
// round at the ends, and checks it as a click would. Qt's own arrow keys only move the focus
// from a radio that is not checked, and go by the radios' places rather than their order.
class RadioGroupKeys : public QObject {
    Q_OBJECT

public:
    // radios: the group in its order; the object belongs to the first.
    explicit RadioGroupKeys(std::vector<QRadioButton*> radios);
    ~RadioGroupKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Gives Tab to the checked radio, or to the first, and takes it from the others.
    void UpdateTabStop();

    std::vector<QRadioButton*> m_radios;
};
