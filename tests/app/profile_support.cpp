/*
 * Moves file contents as raw bytes, with no text mode on reading, so tests can compare line ends
 * exactly.
 */
#include "profile_support.h"

#include "filebytes.h"

#include <QFile>

void WriteBytes(const QString& path, const std::string& bytes) {
    WriteAll(path, QByteArray::fromStdString(bytes));
}

std::string ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}
