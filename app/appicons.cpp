#include "appicons.h"

#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include <array>

namespace appicons {

namespace {

// The pictures are PNGs drawn from their SVG files at build time (resources/CMakeLists.txt),
// each at the sizes it is shown at: QIcon would load Qt SVG and its icon engine for an SVG file.
// They are read by Qt's own PNG reader alone. QIcon::addFile and QPixmap's file constructor
// first ask every image format plugin whether it reads the file, which loads them all, Qt SVG's
// among them.
QPixmap ReadPng(const QString& path) {
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

struct ButtonPictureFile {
    int group;
    const char* file;    // kButtonIconSize
    const char* doubled; // twice that, for a screen of twice the pixels
};

constexpr std::array<ButtonPictureFile, 6> kButtonPictureFiles{{
    {kPlayShown, ":/icons/playshown.png", ":/icons/playshown@2x.png"},
    {kPause, ":/icons/pause.png", ":/icons/pause@2x.png"},
    {kPlay, ":/icons/play.png", ":/icons/play@2x.png"},
    {kStop, ":/icons/stop.png", ":/icons/stop@2x.png"},
    {kAdd, ":/icons/add.png", ":/icons/add@2x.png"},
    {kExit, ":/icons/exit.png", ":/icons/exit@2x.png"},
}};

// The program icon's sizes; :/icons/app<side>.png each.
constexpr std::array<int, 6> kProgramIconSides{16, 22, 24, 32, 48, 64};

} // namespace

QIcon LoadIconGroup(int group) {
    QIcon icon;
    if (group == kProgram) {
        for (const int side : kProgramIconSides)
            icon.addPixmap(ReadPng(QStringLiteral(":/icons/app%1.png").arg(side)));
        return icon;
    }
    for (const ButtonPictureFile& picture : kButtonPictureFiles) {
        if (picture.group != group)
            continue;
        icon.addPixmap(ReadPng(QString::fromLatin1(picture.file)));
        icon.addPixmap(ReadPng(QString::fromLatin1(picture.doubled)));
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
