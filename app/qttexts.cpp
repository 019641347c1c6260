/*
 * Loads one catalogue into the caller's translator and logs a failure; installing the translator
 * on the application is left to the caller.
 */
#include "qttexts.h"

#include "applog.h"

#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace qttexts {

bool LoadJapanese(QTranslator& translator) {
    if (translator.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return true;
    qCWarning(lcApp, "Qt's Japanese texts (qtbase_ja) are not installed");
    return false;
}

} // namespace qttexts
