#pragma once

class QWidget;

// Makes control take the keyboard focus from a press of the left button only: a right press
// (which asks for a menu) or a middle press leaves the focus where it was, so that Space after the
// menu still presses the control it pressed before, never the one right-clicked. Tab and the wheel
// focus it as its focus policy says; a control that takes no focus from a click is left as it is.
void TakeFocusFromLeftPressOnly(QWidget& control);
