#pragma once

class QTranslator;

// Qt's own texts (the standard dialogs and buttons) in Japanese, like the bar's: qtbase_ja from
// the system's Qt translations.
namespace qttexts {

// Loads them into translator; false, with a line on standard error, when they are not
// installed (the standard dialogs then stay in English).
bool LoadJapanese(QTranslator& translator);

} // namespace qttexts
