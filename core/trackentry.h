#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

// One track: the name shown to the user and the full path used to open it. The path is the file
// system's own bytes, which need not be valid UTF-8; only the shown name is text. Entries made by
// TrackList refer to texts in the list's own storage (see TextArena) and live as long as it.
class CTrackEntry {
public:
    CTrackEntry(QString displayName, QByteArray path)
        : m_displayName(std::move(displayName)), m_path(std::move(path)) {}

    const QString m_displayName;
    const QByteArray m_path;
};
