#include "appicons.h"

#include <QString>

// The pictures are compiled into the static library; this keeps the linker from dropping them.
// (At file scope: the resource's init function must not be declared inside a namespace.)
static void InitResources() {
    static const bool initialised = [] {
        Q_INIT_RESOURCE(lumbra);
        return true;
    }();
    static_cast<void>(initialised);
}

namespace appicons {

QIcon LoadIconGroup(int group) {
    InitResources();
    QIcon icon;
    switch (group) {
    case kProgram:
        icon.addFile(QStringLiteral(":/icons/128-32.svg"), QSize(32, 32));
        icon.addFile(QStringLiteral(":/icons/128-16.svg"), QSize(16, 16));
        break;
    case kPlayShown:
    case kPause:
    case kPlay:
    case kStop:
    case kAdd:
    case kExit:
        icon.addFile(QStringLiteral(":/icons/%1.svg").arg(group), kButtonIconSize);
        break;
    default:
        break;
    }
    return icon;
}

} // namespace appicons
