#include "layouttable.h"

#include "controllookup.h"
#include "dialogunits.h"

#include <QString>
#include <QWidget>

void PlaceControls(QWidget& window, const DialogUnits& units, std::span<const LayoutRow> table) {
    for (const LayoutRow& row : table) {
        const ControlPlace& place = row.place;
        // A control made as window's child keeps its place in the tab order; setParent is only
        // for controls made without a parent.
        if (row.control->parentWidget() != &window)
            row.control->setParent(&window);
        row.control->setObjectName(QString::fromLatin1(place.name));
        TagControl(row.control, place.id);
        row.control->setGeometry(
            units.Rect(place.du.x(), place.du.y(), place.du.width(), place.du.height()));
    }
}
