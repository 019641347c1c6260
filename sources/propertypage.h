#pragma once

#include "dialogunits.h"
#include "layouttable.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include <span>

// One page of the properties sheet, laid out like a dialog: a fixed size and a layout table of
// controls at fixed places, all in dialog units of the page font. Each control carries its id
// (-1 for statics without one) for ControlById. The page is initialised when it is first shown;
// a page that is never shown keeps exactly the values it was given.
class CPropertyPage : public QWidget {
    Q_OBJECT

public:
    CPropertyPage(QString caption, int widthDu, int heightDu, QWidget* parent = nullptr);
    ~CPropertyPage() override;

    const QString& Caption() const { return m_caption; }

    // Puts the members' values into the controls bound to them.
    virtual void UpdateControls() {}

    // The child control with the given id, or null.
    QWidget* Control(int id) const;

protected:
    // Runs once, when the page is first shown. The default refreshes the controls.
    virtual void OnInitDialog() { UpdateControls(); }
    void showEvent(QShowEvent* event) override;

    // Places the page's controls by their layout table, in dialog units of the page font.
    void PlaceControls(std::span<const LayoutRow> table);

private:
    QString m_caption;
    DialogUnits m_units;
    bool m_initialised = false;
};
