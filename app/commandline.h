#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The command line: --help and --version print and end the program; every other argument is a
// file or folder, added as a drop adds it.
namespace commandline {

struct Request {
    // False when the program ends at once with exitCode (help, version, a bad option).
    bool runBar = true;
    int exitCode = 0;
    // What to print before ending: to standard output, or to standard error when exitCode != 0.
    QString text;
    // The paths as the file system's bytes, made absolute against the current folder of this
    // start (the running player that may take them has a folder of its own).
    QList<QByteArray> paths;
};

// args[0] is the program's name; the arguments are the bytes the program was given. Needs no
// application object, so that help and version print without a display.
Request Parse(const QList<QByteArray>& args);

// The track that adding paths as a drop adds first, when a file named among them is that
// track: the first MP3 file of paths, unless a folder comes before it (the folder's own tracks,
// listed later, come first then). Empty when there is no such file.
QByteArray FirstFileTrack(const QList<QByteArray>& paths);

} // namespace commandline
