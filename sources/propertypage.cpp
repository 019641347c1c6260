#include "propertypage.h"

#include "barlayout.h"

#include <QVariant>

namespace {

const char kControlIdProperty[] = "controlId";

} // namespace

CPropertyPage::CPropertyPage(int templateId, QString caption, int widthDu, int heightDu,
                             QWidget* parent)
    : QWidget(parent), m_templateId(templateId), m_caption(std::move(caption)),
      m_units(barlayout::BarFont()) {
    // The pages' templates use the bar's font, so their dialog units are the bar's.
    setFont(barlayout::BarFont());
    setFixedSize(m_units.Size(widthDu, heightDu));
}

CPropertyPage::~CPropertyPage() = default;

QRect CPropertyPage::DialogRect(int x, int y, int width, int height) const {
    return m_units.Rect(x, y, width, height);
}

QWidget* CPropertyPage::Control(int id) const {
    return FindControl(this, id);
}

QWidget* CPropertyPage::FindControl(const QWidget* root, int id) {
    if (root == nullptr)
        return nullptr;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        const QVariant value = child->property(kControlIdProperty);
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

void CPropertyPage::PlaceWidget(QWidget* control, int id, const char* name, QRect du) {
    control->setParent(this);
    control->setObjectName(QString::fromLatin1(name));
    control->setProperty(kControlIdProperty, id);
    control->setGeometry(DialogRect(du.x(), du.y(), du.width(), du.height()));
}

void CPropertyPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
}
