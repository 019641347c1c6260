#pragma once

#include <QPushButton>

class CPlayerDialog;

// The drag handle at the bar's left end: a flat button without text. A right press minimises the
// bar. It starts nothing while m_bar is empty.
class CMoveButton : public QPushButton {
    Q_OBJECT

public:
    explicit CMoveButton(QWidget* parent = nullptr);
    ~CMoveButton() override;

    CPlayerDialog* m_bar = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The right press has minimised the bar already: no menu follows it.
    void contextMenuEvent(QContextMenuEvent* event) override;
};
