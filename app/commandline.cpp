#include "commandline.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

namespace commandline {

Request Parse(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A small MP3 player in a thin bar."));
    parser.addPositionalArgument(
        QStringLiteral("paths"),
        QStringLiteral("MP3 files or folders to add, as dropping them on the bar adds them. A "
                       "player already running in this session takes them instead."),
        QStringLiteral("[paths...]"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();

    Request request;
    const QString program = args.isEmpty() ? QStringLiteral("lumbra") : QFileInfo(args[0]).fileName();
    if (!parser.parse(args)) {
        request.runBar = false;
        request.exitCode = 2;
        request.text = QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(program, parser.errorText());
        return request;
    }
    if (parser.isSet(help)) {
        request.runBar = false;
        // The parser's own text names the application from the running application object.
        request.text = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
        return request;
    }
    if (parser.isSet(version)) {
        request.runBar = false;
        request.text = QStringLiteral("%1 %2\n").arg(program, QStringLiteral(LUMBRA_VERSION));
        return request;
    }
    const QDir here = QDir::current();
    for (const QString& path : parser.positionalArguments()) {
        if (!path.isEmpty())
            request.paths.push_back(here.absoluteFilePath(path));
    }
    return request;
}

} // namespace commandline
