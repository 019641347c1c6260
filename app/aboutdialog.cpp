#include "aboutdialog.h"

#include "barlayout.h"
#include "dialogunits.h"
#include "texts.h"

#include <QLabel>
#include <QPushButton>

CAboutDialog::CAboutDialog(const QIcon& icon, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("CAboutDialog"));
    setWindowTitle(QString::fromUtf8(texts::kAboutCaption));
    setFont(barlayout::BarFont());
    const DialogUnits units(font());
    setFixedSize(units.Size(217, 55));

    // A static icon shows the icon at its own size, whatever the template gives the control.
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("aboutIcon"));
    const QRect iconRect = units.Rect(11, 17, 20, 20);
    iconLabel->setGeometry(QRect(iconRect.topLeft(), QSize(32, 32)));
    iconLabel->setPixmap(icon.pixmap(32, 32));

    auto* version = new QLabel(QString::fromUtf8(texts::kAboutVersion), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setGeometry(units.Rect(40, 10, 119, 8));

    auto* notice = new QLabel(QString::fromUtf8(texts::kAboutNotice), this);
    notice->setObjectName(QStringLiteral("aboutNotice"));
    notice->setGeometry(units.Rect(40, 25, 119, 8));

    auto* ok = new QPushButton(QString::fromUtf8(texts::kOk), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setGeometry(units.Rect(178, 7, 32, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

CAboutDialog::~CAboutDialog() = default;
