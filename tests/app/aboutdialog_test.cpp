// The about box: its texts and the places of its controls in dialog units of the bar font.
#include "aboutdialog.h"

#include "appicons.h"
#include "barlayout.h"
#include "dialogunits.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

TEST(AboutDialogTest, ShowsItsTextsAtTheirPlaces) {
    CAboutDialog about(appicons::LoadIconGroup(appicons::kProgram));
    const DialogUnits units(barlayout::BarFont());
    EXPECT_EQ(about.windowTitle(), Utf8("ﾊﾞｰｼﾞｮﾝ情報 lumbra"));
    EXPECT_EQ(about.size(), units.Size(217, 55));
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowSystemMenuHint));

    struct Place {
        const char* name;
        const char* text; // null: not a text
        int x, y, width, height;
    };
    const Place places[] = {
        {"aboutVersion", "lumbra Version 1.0", 40, 10, 119, 8},
        {"aboutNotice", nullptr, 40, 25, 119, 8},
        {"IDOK", "OK", 178, 7, 32, 14},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        auto* control = about.findChild<QWidget*>(Utf8(place.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), units.Rect(place.x, place.y, place.width, place.height));
        if (place.text == nullptr)
            continue;
        if (auto* label = qobject_cast<QLabel*>(control))
            EXPECT_EQ(label->text(), Utf8(place.text));
        else
            EXPECT_EQ(qobject_cast<QPushButton*>(control)->text(), Utf8(place.text));
    }
    EXPECT_FALSE(about.findChild<QLabel*>(QStringLiteral("aboutNotice"))->text().isEmpty());

    // The icon shows at its own size from the template's corner.
    auto* icon = about.findChild<QLabel*>(QStringLiteral("aboutIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->geometry().topLeft(), units.Rect(11, 17, 20, 20).topLeft());
    EXPECT_EQ(icon->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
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
