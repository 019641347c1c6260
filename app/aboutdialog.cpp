/*
 * Builds a fixed-size dialog from a table of rows in dialog units: the font is set first, the
 * units are measured from it, and the window size and each control's rectangle are converted with
 * them.
 */
#include "aboutdialog.h"

#include "barlayout.h"
#include "controlids.h"
#include "dialogunits.h"
#include "layouttable.h"
#include "texts.h"

#include <QLabel>
#include <QPushButton>

CAboutDialog::CAboutDialog(const QIcon& icon, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("CAboutDialog"));
    setWindowTitle(QString::fromUtf8(texts::kAboutCaption));
    setFont(barlayout::BarFont());
    // Taken after setFont, since the window and the rectangles below scale with this font's letter
    // width and height.
    const DialogUnits units(font());
    // With a base of 8 by 16 pixels this is 217 * 8 / 4 = 434 by 55 * 16 / 8 = 110 pixels.
    setFixedSize(units.Size(217, 55));

    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(icon.pixmap(32, 32));
    auto* ok = new QPushButton(QString::fromUtf8(texts::kOk));
    const LayoutRow table[] = {
        {iconLabel, {-1, "aboutIcon", {11, 17, 20, 20}}},
        {new QLabel(QString::fromUtf8(texts::kAboutVersion)),
         {-1, "aboutVersion", {40, 10, 119, 8}}},
        {new QLabel(QString::fromUtf8(texts::kAboutNotice)), {-1, "aboutNotice", {40, 25, 119, 8}}},
        {ok, {IDOK, "IDOK", {178, 7, 32, 14}}},
    };
    PlaceControls(*this, units, table);
    // A static icon shows the icon at its own size from its corner, whatever size its place has.
    iconLabel->resize(32, 32);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

CAboutDialog::~CAboutDialog() = default;
