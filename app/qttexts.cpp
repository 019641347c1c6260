#include "qttexts.h"

#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

#include <cstdio>

namespace qttexts {

bool LoadJapanese(QTranslator& translator) {
    if (translator.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return true;
    std::fputs("lumbra: Qt's Japanese texts (qtbase_ja) are not installed\n", stderr);
    return false;
}

} // namespace qttexts
