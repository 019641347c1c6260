// Which Qt platform the bar asks for, by the session it starts in.
#include "qtplatform.h"

#include <gtest/gtest.h>

#include <vector>

// Feeds a table of sessions to PlatformFor and compares the platform name it gives back. The
// answer is "xcb" only where the user's choice is empty, XWayland has a display and the session
// shows a Wayland mark; the other rows expect an empty name.
TEST(QtPlatformTest, AWaylandSessionWithXWaylandRunsOnXcbUnlessTheUserChose) {
    struct Case {
        const char* name;
        qtplatform::Session session;
        QByteArray platform;
    };
    // Either Wayland mark is enough: the second row has only the display, the third only the
    // session type.
    const std::vector<Case> cases{
        {"wayland with XWayland", {"", "wayland", "wayland-0", ":0"}, "xcb"},
        {"wayland display only, with XWayland", {"", "", "wayland-0", ":1"}, "xcb"},
        {"wayland session type, with XWayland", {"", "wayland", "", ":0"}, "xcb"},
        {"wayland without XWayland", {"", "wayland", "wayland-0", ""}, ""},
        {"the user chose wayland", {"wayland", "wayland", "wayland-0", ":0"}, ""},
        {"the user chose offscreen", {"offscreen", "wayland", "wayland-0", ":0"}, ""},
        {"an X11 session", {"", "x11", "", ":0"}, ""},
        {"no desktop at all", {"", "", "", ""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qtplatform::PlatformFor(c.session), c.platform);
    }
}
