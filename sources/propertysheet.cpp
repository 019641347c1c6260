/*
 * Puts the caller's pages on tabs above OK and Cancel, which end the dialog through accept and
 * reject. Adding a page makes it a child within the tab widget, so the destructor has to undo that
 * for pages still there.
 */
#include "propertysheet.h"

#include "propertypage.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CPropertySheet::CPropertySheet(const QString& caption, QWidget* owner)
    : QDialog(owner), m_tabs(new QTabWidget(this)) {
    setObjectName(QStringLiteral("propertySheet"));
    setWindowTitle(caption);
    m_tabs->setObjectName(QStringLiteral("pages"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("sheetButtons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    // The dialog keeps to its layout's size hint, so the user cannot resize it around the
    // fixed-size pages.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CPropertySheet::~CPropertySheet() {
    // The pages belong to the caller; take them out before the tab widget deletes its children.
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        // removeTab neither deletes the page nor clears its parent; without this it would still be
        // deleted with the tab widget's children.
        page->setParent(nullptr);
    }
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    m_tabs->addTab(page, page->Caption());
}
