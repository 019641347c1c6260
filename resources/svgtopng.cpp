// Build tool: draws one SVG picture as PNG files of the sizes given, so that the player shows
// its pictures without loading Qt SVG.
//   lumbra_svgtopng <picture.svg> <side> <out.png> [<side> <out.png> ...]
// Each PNG is <side> x <side>, drawn as Qt's SVG icon engine draws the picture for an icon of
// that size: the whole picture scaled to the square on a transparent ground.
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

namespace {

int Fail(const QString& message) {
    std::fprintf(stderr, "lumbra_svgtopng: %s\n", message.toLocal8Bit().constData());
    return 1;
}

QImage Render(QSvgRenderer& renderer, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

// Written whole or not at all, so that a failed build leaves no picture that looks done.
bool Save(const QImage& image, const QString& path, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    QImageWriter writer(&file, QByteArrayLiteral("png"));
    if (!writer.write(image)) {
        *error = writer.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0)
        return Fail(QStringLiteral("usage: lumbra_svgtopng <picture.svg> <side> <out.png> ..."));
    const QString source = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer renderer(source);
    if (!renderer.isValid())
        return Fail(source + QStringLiteral(": not a picture that can be drawn"));
    for (int arg = 2; arg < argc; arg += 2) {
        bool ok = false;
        const int side = QByteArray(argv[arg]).toInt(&ok);
        if (!ok || side < 1 || side > 1024)
            return Fail(QStringLiteral("bad size: ") + QString::fromLocal8Bit(argv[arg]));
        const QString target = QString::fromLocal8Bit(argv[arg + 1]);
        QString error;
        if (!Save(Render(renderer, side), target, &error))
            return Fail(target + QStringLiteral(": ") + error);
    }
    return 0;
}
