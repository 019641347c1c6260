// Test entry point: a widget application on the offscreen platform, with the profile folder
// pointed at a fresh temporary folder.
#include "offscreenwidgets.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QTemporaryDir configHome;
    PrepareOffscreenWidgets(configHome);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
