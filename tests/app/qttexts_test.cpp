// Qt's standard buttons and dialogs speak Japanese once the player's translation is installed.
#include "qttexts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

// Loads the Japanese translation, installs it for the application and reads the labels of two
// standard buttons.
TEST(QtTextsTest, TheStandardButtonsReadJapanese) {
    QTranslator translator;
    ASSERT_TRUE(qttexts::LoadJapanese(translator));
    // Installed before the box is built, so that the buttons look up their texts through it.
    QApplication::installTranslator(&translator);
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Open);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("キャンセル"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), QString::fromUtf8("開く"));
    // Later tests in this process must not see Japanese.
    QApplication::removeTranslator(&translator);
}
