#pragma once

class QWidget;

// Controls carry their command or control id, so that one lookup serves the bar and the pages
// of the properties sheet alike.
void TagControl(QWidget* control, int id);
// The widget under root (at any depth) that carries id, or null.
QWidget* ControlById(const QWidget* root, int id);
