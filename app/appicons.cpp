#include "appicons.h"

#include <QPainter>
#include <QPixmap>
#include <QString>

#include <array>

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

namespace {

struct ButtonPictureFile {
    int group;
    const char* file;
};

// The buttons' pictures, each one file of kButtonIconSize.
constexpr std::array<ButtonPictureFile, 6> kButtonPictureFiles{{
    {kPlayShown, ":/icons/playshown.svg"},
    {kPause, ":/icons/pause.svg"},
    {kPlay, ":/icons/play.svg"},
    {kStop, ":/icons/stop.svg"},
    {kAdd, ":/icons/add.svg"},
    {kExit, ":/icons/exit.svg"},
}};

} // namespace

QIcon LoadIconGroup(int group) {
    InitResources();
    QIcon icon;
    if (group == kProgram) {
        icon.addFile(QStringLiteral(":/icons/app32.svg"), QSize(32, 32));
        icon.addFile(QStringLiteral(":/icons/app16.svg"), QSize(16, 16));
        return icon;
    }
    for (const ButtonPictureFile& picture : kButtonPictureFiles) {
        if (picture.group == group)
            icon.addFile(QString::fromLatin1(picture.file), kButtonIconSize);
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
