#pragma once

#include <QString>
#include <QStringList>

// The command line: --help and --version print and end the program; every other argument is a
// file or folder, added as a drop adds it.
namespace commandline {

struct Request {
    // False when the program ends at once with exitCode (help, version, a bad option).
    bool runBar = true;
    int exitCode = 0;
    // What to print before ending: to standard output, or to standard error when exitCode != 0.
    QString text;
    // The paths, made absolute against the current folder of this start.
    QStringList paths;
};

// args[0] is the program's name. Needs no application object, so that help and version print
// without a display.
Request Parse(const QStringList& args);

} // namespace commandline
