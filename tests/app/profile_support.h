#pragma once

// Helpers of the settings file's tests: files as their bytes, in a temporary folder of the
// test's own.
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

// The player's own section of the settings file.
inline const QString kSection = QStringLiteral("Lumbra Section");

// Writes bytes as the whole of the file at path.
void WriteBytes(const QString& path, const std::string& bytes);
// The file's bytes; "<missing>" when it cannot be read.
std::string ReadBytes(const QString& path);

class ProfileTest : public testing::Test {
protected:
    QString PathOf(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_dir;
};
