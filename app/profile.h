#pragma once

#include <QString>

// The initialisation file: sections of key=value lines, names matched without regard to case.
class Profile {
public:
    explicit Profile(QString filePath);
    ~Profile();

    // $XDG_CONFIG_HOME (default ~/.config) / <executable name>.ini
    static QString DefaultPath();

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue);
    int ReadInt(const QString& section, const QString& key, int defaultValue);
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInt(const QString& section, const QString& key, int value);

    const QString& FilePath() const { return m_filePath; }

private:
    QString m_filePath;
};
