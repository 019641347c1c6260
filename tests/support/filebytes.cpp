/*
 * Moves whole files in one call; a failed ASSERT in WriteAll ends only that helper, so the calling
 * test carries on.
 */
#include "filebytes.h"

#include <QFile>

#include <gtest/gtest.h>

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}
