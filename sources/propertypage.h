#pragma once

#include "dialogunits.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

// One page of the properties sheet, built like a dialog template: a fixed size and controls at
// fixed places, all in dialog units of the page font. Each control carries its id in the
// property "controlId" (-1 for statics without an id). The page is initialised when it is
// first shown; a page that is never shown keeps exactly the values it was given.
class CPropertyPage : public QWidget {
    Q_OBJECT

public:
    CPropertyPage(int templateId, QString caption, int widthDu, int heightDu,
                  QWidget* parent = nullptr);
    ~CPropertyPage() override;

    int TemplateId() const { return m_templateId; }
    const QString& Caption() const { return m_caption; }
    bool IsInitialised() const { return m_initialised; }

    // Puts the members' values into the controls bound to them.
    virtual void UpdateControls() {}

    // The child control with the given id, or null.
    QWidget* Control(int id) const;

    // Dialog units of the page font, converted as the bar converts its own.
    QRect DialogRect(int x, int y, int width, int height) const;

protected:
    // Runs once, when the page is first shown. The default refreshes the controls.
    virtual void OnInitDialog() { UpdateControls(); }
    void showEvent(QShowEvent* event) override;

    // Places control at (x, y, width x height) dialog units and gives it its id and name.
    template <typename W> W* Place(W* control, int id, const char* name, QRect du) {
        PlaceWidget(control, id, name, du);
        return control;
    }

private:
    void PlaceWidget(QWidget* control, int id, const char* name, QRect du);

    int m_templateId;
    QString m_caption;
    DialogUnits m_units;
    bool m_initialised = false;
};
