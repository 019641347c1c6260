/*
 * Choose copies the environment into a Session, and PlatformFor decides from that copy alone,
 * touching no global state.
 */
#include "qtplatform.h"

#include <QtGlobal>

namespace qtplatform {

QByteArray PlatformFor(const Session& session) {
    if (!session.qtPlatform.isEmpty())
        return {};
    // Either variable is enough: with XDG_SESSION_TYPE unset, a WAYLAND_DISPLAY of "wayland-0"
    // still counts as Wayland.
    const bool wayland = session.sessionType == "wayland" || !session.waylandDisplay.isEmpty();
    if (!wayland || session.x11Display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

void Choose() {
    const Session session{qgetenv("QT_QPA_PLATFORM"), qgetenv("XDG_SESSION_TYPE"),
                          qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY")};
    const QByteArray platform = PlatformFor(session);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace qtplatform
