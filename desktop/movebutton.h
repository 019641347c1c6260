#pragma once

#include <QPushButton>

// The drag handle at the bar's left end: a flat button without text that shows a grip of dots,
// as a toolbar's handle does. A left drag on it moves the bar, on the first of every four
// mouse-move messages it receives, so that the handle's top-left corner comes under the cursor;
// a right press minimises the bar. It starts nothing while m_bar is empty.
class CMoveButton : public QPushButton {
    Q_OBJECT

public:
    explicit CMoveButton(QWidget* parent = nullptr);
    ~CMoveButton() override;

    int m_moveCount = 0; // mouse-move messages received, counted round from 0 to 3
    int m_capturing = 0; // 1 while the handle holds the mouse for a drag
    QWidget* m_bar = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // The right press has minimised the bar already: no menu follows it.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void EndCapture();
};
