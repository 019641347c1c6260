/*
 * Builds the whole page in the constructor: four labels are paired with their places in a table,
 * and PlaceControls lays them out on a page of 207 by 153 dialog units.
 */
#include "properversion.h"

#include "texts.h"

#include <QLabel>
#include <QStringList>

namespace {

// The line feed goes only between lines, so a label gets no blank last line.
QString Lines(std::initializer_list<const char*> lines) {
    QStringList texts;
    for (const char* line : lines)
        texts.push_back(QString::fromUtf8(line));
    return texts.join(QLatin1Char('\n'));
}

} // namespace

Properversion::Properversion(const QIcon& icon, QWidget* parent)
    : CPropertyPage(QString::fromUtf8(texts::kVersionPageCaption), 207, 153, parent) {
    auto* iconLabel = new QLabel;
    // Without an icon the label stays empty but keeps its place in the table.
    if (!icon.isNull())
        iconLabel->setPixmap(icon.pixmap(32, 32));
    auto* contact = new QLabel(Lines({texts::kVersionContact1, texts::kVersionContact2,
                                      texts::kVersionRights, texts::kVersionDisclaimer}));
    // Without wrapping, a line wider than the label would be cut off.
    contact->setWordWrap(true);
    const LayoutRow table[] = {
        {new QLabel(QString::fromUtf8(texts::kVersionName)),
         {-1, "versionNameLabel", {7, 7, 141, 16}}},
        {iconLabel, {-1, "versionIconLabel", {7, 23, 18, 21}}},
        {new QLabel(Lines({texts::kVersionNote1, texts::kVersionNote2, texts::kVersionNote3})),
         {-1, "versionNoteLabel", {7, 47, 135, 25}}},
        {contact, {-1, "versionContactLabel", {7, 83, 193, 63}}},
    };
    PlaceControls(table);
}

Properversion::~Properversion() = default;
