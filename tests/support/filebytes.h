#pragma once

#include <QByteArray>
#include <QString>

// Files of the tests' own, as their bytes.

// The file's bytes; empty when it cannot be read.
QByteArray ReadAll(const QString& path);
// Writes bytes as the whole of the file at path, expecting that to succeed.
void WriteAll(const QString& path, const QByteArray& bytes);
