#pragma once

#include <QPushButton>

class CPlayerDialog;

// The drag handle at the bar's left end.
class CMoveButton : public QPushButton {
    Q_OBJECT

public:
    explicit CMoveButton(QWidget* parent = nullptr) : QPushButton(parent) {}

    CPlayerDialog* m_bar = nullptr;
};
