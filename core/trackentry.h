#pragma once

#include <QByteArrayView>
#include <QStringView>

// One track: the name shown to the user and the full path used to open it. The path is the file
// system's own bytes, which need not be valid UTF-8; only the shown name is text. Both are views
// of the track list's own storage (see TextArena), valid as long as the list: whatever keeps a
// name or a path past one command keeps an owned copy (toString(), toByteArray()).
class CTrackEntry {
public:
    CTrackEntry(QStringView displayName, QByteArrayView path)
        : m_displayName(displayName), m_path(path) {}

    QStringView DisplayName() const { return m_displayName; }
    QByteArrayView Path() const { return m_path; }

private:
    QStringView m_displayName;
    QByteArrayView m_path;
};
