#pragma once

#include <QRect>

#include <span>

class DialogUnits;
class QWidget;

// Where a control sits in its window: the id it is found by (-1 for a static without one), its
// object name and its rectangle in dialog units.
struct ControlPlace {
    int id;
    const char* name;
    QRect du;
};

// One row of a window's layout table: a control and its place.
struct LayoutRow {
    QWidget* control;
    ControlPlace place;
};

// Makes each row's control a child of window with its name and id, at its rectangle converted
// by units. Rows are placed in table order, so a control that is not yet window's child joins
// the tab order in that order.
void PlaceControls(QWidget& window, const DialogUnits& units, std::span<const LayoutRow> table);
