#include "appicons.h"

#include <QPainter>
#include <QPixmap>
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

namespace {

// The picture's shape (its alpha) in one colour.
QPixmap Inked(const QPixmap& shape, const QColor& ink) {
    QPixmap picture = shape;
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(picture.rect(), ink);
    painter.end();
    return picture;
}

} // namespace

QIcon LoadButtonPicture(int group, const QColor& ink, const QColor& disabledInk) {
    switch (group) {
    case kPause:
    case kPlay:
    case kStop:
    case kExit:
        break;
    default:
        return LoadIconGroup(group);
    }
    const QPixmap shape = LoadIconGroup(group).pixmap(kButtonIconSize);
    QIcon icon(Inked(shape, ink));
    // The style's own disabled picture only dims the enabled one, which leaves a light picture
    // on a dark scheme as bright as before; the scheme's disabled text colour marks it.
    icon.addPixmap(Inked(shape, disabledInk), QIcon::Disabled);
    return icon;
}

} // namespace appicons
