/*
 * Builds the font whose dialog units the bar's layout is measured in.
 */
#include "barlayout.h"

#include "texts.h"

#include <QString>
#include <QStringList>

namespace barlayout {

QFont BarFont() {
    QFont font;
    // Tried in order: later families serve when earlier ones are missing.
    font.setFamilies({QString::fromUtf8(texts::kBarFontFamily), QStringLiteral("IPAPGothic"),
                      QString::fromUtf8("IPA Pゴシック"), QStringLiteral("Noto Sans CJK JP")});
    font.setPointSize(9);
    return font;
}

} // namespace barlayout
