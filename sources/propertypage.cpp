/*
 * Fixes a page's size in dialog units of the bar's font and puts off filling its controls until
 * the first show event.
 */
#include "propertypage.h"

#include "barlayout.h"
#include "controllookup.h"

CPropertyPage::CPropertyPage(QString caption, int widthDu, int heightDu, QWidget* parent)
    : QWidget(parent), m_caption(std::move(caption)), m_units(barlayout::BarFont()) {
    // The pages use the bar's font, so their dialog units are the bar's.
    setFont(barlayout::BarFont());
    setFixedSize(m_units.Size(widthDu, heightDu));
}

CPropertyPage::~CPropertyPage() = default;

QWidget* CPropertyPage::Control(int id) const {
    return ControlById(this, id);
}

void CPropertyPage::PlaceControls(std::span<const LayoutRow> table) {
    ::PlaceControls(*this, m_units, table);
}

void CPropertyPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Coming back to a tab shows the page again; without the flag OnInitDialog would run over what
    // the user has entered.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
}
