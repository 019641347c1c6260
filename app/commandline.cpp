#include "commandline.h"

#include "localpaths.h"
#include "mp3names.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace commandline {

namespace {

// The parser reads text, and a name that is not UTF-8 loses its bytes there. Each path it
// reports is matched, in order, with the argument whose text it is, and that argument's bytes
// are taken. Options are ASCII, so they never match the text of a path with lost bytes.
QList<QByteArray> RawPaths(const QStringList& positional, const QList<QByteArray>& args) {
    QList<QByteArray> paths;
    qsizetype next = 1;
    for (const QString& path : positional) {
        while (next < args.size() && QFile::decodeName(args[next]) != path)
            ++next;
        if (next == args.size())
            break;
        if (!args[next].isEmpty())
            paths.push_back(localpaths::AbsoluteFromCurrent(args[next]));
        ++next;
    }
    return paths;
}

} // namespace

Request Parse(const QList<QByteArray>& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A small MP3 player in a thin bar."));
    parser.addPositionalArgument(
        QStringLiteral("paths"),
        QStringLiteral("MP3 files, playlists (M3U, M3U8, PLS) or folders to add; a folder adds "
                       "its subfolders too. A player already running in this session takes them "
                       "instead."),
        QStringLiteral("[paths...]"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    QStringList text;
    for (const QByteArray& arg : args)
        text.push_back(QFile::decodeName(arg));
    Request request;
    const QString program =
        text.isEmpty() ? QStringLiteral("lumbra") : QFileInfo(text[0]).fileName();
    if (!parser.parse(text)) {
        request.runBar = false;
        request.exitCode = 2;
        request.text =
            QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(program, parser.errorText());
        return request;
    }
    // --help-all also lists Qt's own options; the player reads none of them.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        request.runBar = false;
        // The usage line names the program as it was started, which the parser knows only
        // from an application object: the name between "Usage: " and " [options]" is ours.
        request.text = parser.helpText();
        const qsizetype start = request.text.indexOf(QLatin1Char(' ')) + 1;
        const qsizetype end = request.text.indexOf(QStringLiteral(" [options]"));
        if (start > 0 && end > start)
            request.text.replace(start, end - start, program);
        return request;
    }
    if (parser.isSet(version)) {
        request.runBar = false;
        request.text = QStringLiteral("%1 %2\n").arg(program, QStringLiteral(LUMBRA_VERSION));
        return request;
    }
    request.paths = RawPaths(parser.positionalArguments(), args);
    return request;
}

QByteArray FirstFileTrack(const QList<QByteArray>& paths) {
    for (const QByteArray& path : paths) {
        if (mp3names::HasMp3Extension(path) && localpaths::IsFile(path))
            return path;
        if (localpaths::IsDirectory(path))
            return {};
    }
    return {};
}

} // namespace commandline
