// The about box: its texts, its icon and how they are laid out.
#include "aboutdialog.h"

#include "appicons.h"
#include "layoutchecks.h"
#include "utf8text.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

TEST(AboutDialogTest, ShowsItsTextsAndIcon) {
    CAboutDialog about(appicons::LoadIconGroup(appicons::kProgram));
    EXPECT_EQ(about.windowTitle(), Utf8("ﾊﾞｰｼﾞｮﾝ情報 lumbra"));
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    auto* version = about.findChild<QLabel*>(QStringLiteral("aboutVersion"));
    auto* notice = about.findChild<QLabel*>(QStringLiteral("aboutNotice"));
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("IDOK"));
    auto* icon = about.findChild<QLabel*>(QStringLiteral("aboutIcon"));
    ASSERT_TRUE(version && notice && ok && icon);
    EXPECT_EQ(version->text(), Utf8("lumbra Version 1.0"));
    EXPECT_FALSE(notice->text().isEmpty());
    EXPECT_EQ(ok->text(), Utf8("OK"));
    EXPECT_EQ(icon->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
}

// The icon on the left, the two texts one above the other in the middle, OK on the right, all
// inside the box and none covering another.
TEST(AboutDialogTest, LaysOutIconTextsAndOkFromLeftToRight) {
    CAboutDialog about(appicons::LoadIconGroup(appicons::kProgram));
    auto* version = about.findChild<QLabel*>(QStringLiteral("aboutVersion"));
    auto* notice = about.findChild<QLabel*>(QStringLiteral("aboutNotice"));
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("IDOK"));
    auto* icon = about.findChild<QLabel*>(QStringLiteral("aboutIcon"));
    ASSERT_TRUE(version && notice && ok && icon);
    ExpectInsideAndApart(about, {icon, version, notice, ok});
    EXPECT_LT(icon->geometry().right(), version->geometry().left());
    EXPECT_LT(version->geometry().bottom(), notice->geometry().top());
    EXPECT_EQ(version->geometry().left(), notice->geometry().left());
    EXPECT_LT(std::max(version->geometry().right(), notice->geometry().right()),
              ok->geometry().left());
    // The icon shows whole: its label is at least as large as the picture.
    EXPECT_GE(icon->width(), 32);
    EXPECT_GE(icon->height(), 32);
}

TEST(AboutDialogTest, OkAndEscapeCloseIt) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "OK");
        CAboutDialog about(appicons::LoadIconGroup(appicons::kProgram));
        about.show();
        auto* ok = about.findChild<QPushButton*>(QStringLiteral("IDOK"));
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->isDefault());
        if (escape)
            QTest::keyClick(&about, Qt::Key_Escape);
        else
            ok->click();
        EXPECT_FALSE(about.isVisible());
        EXPECT_EQ(about.result(), escape ? QDialog::Rejected : QDialog::Accepted);
    }
}
