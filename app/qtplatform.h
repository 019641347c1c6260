#pragma once

#include <QByteArray>

// The Qt platform the bar runs on. The bar places and moves its own window, which a Wayland
// compositor does not allow a client; XWayland does.
namespace qtplatform {

struct Session {
    QByteArray qtPlatform;     // QT_QPA_PLATFORM
    QByteArray sessionType;    // XDG_SESSION_TYPE
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray x11Display;     // DISPLAY, set where XWayland serves the session
};

// "xcb" for a Wayland session with XWayland, when the user has chosen no platform; otherwise
// empty, which leaves the choice to the user or to Qt.
QByteArray PlatformFor(const Session& session);

// Reads the session from the environment and sets QT_QPA_PLATFORM when PlatformFor says so.
// Call before the application object is made.
void Choose();

} // namespace qtplatform
