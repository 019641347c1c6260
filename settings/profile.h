#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "profiletext.h"

// The initialisation file: sections of key=value lines, section and key names matched without
// regard to (ASCII) case, UTF-8 text; the line rules are those of profiletext.h. The file is read
// when first needed; writes change the document in memory until Save() puts them in the file. GUI
// thread only.
class Profile {
public:
    explicit Profile(QString filePath);
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // $XDG_CONFIG_HOME (default ~/.config) / <executable name>.ini, before the application object
    // exists as after.
    static QString DefaultPath();

    // A missing file, section or key gives defaultValue; an empty value is an empty string.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue);
    // Optional sign and leading decimal digits ("12abc" is 12, beyond the int range the nearest
    // int); text without digits is 0; a missing key or an empty value gives defaultValue.
    int ReadInt(const QString& section, const QString& key, int defaultValue);
    // An empty value keeps the key ("Path="). False, and nothing changed, for text the format
    // cannot hold: a line break or NUL in the value, or a malformed section or key name.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    // A value as the bytes the file holds, and written as given: for a path that need not be UTF-8
    // (a folder named in a legacy encoding), which the text forms cannot carry.
    QByteArray ReadBytes(const QString& section, const QString& key,
                         const QByteArray& defaultValue);
    bool WriteBytes(const QString& section, const QString& key, const QByteArray& value);
    // Signed decimal text.
    bool WriteInt(const QString& section, const QString& key, int value);

    // Puts the writes made since the last successful Save into the file: re-reads the file, changes
    // only the written keys' lines (every other line, comment, BOM and line end is kept) and
    // replaces the file atomically. On failure the old file stays as it was, the reason goes to
    // the log, the writes stay pending, and false is returned.
    [[nodiscard]] bool Save();

    const QString& FilePath() const { return m_filePath; }

private:
    // The file's bytes as last read or saved, with the pending writes applied: what reads answer
    // from, by the writer's own line rules. Read from the file when first needed.
    std::string& Text();

    QString m_filePath;
    std::optional<std::string> m_text;
    std::vector<ProfileWrite> m_pendingWrites;
};
