#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

// One track: the name shown to the user and the full path used to open it. The path is the file
// system's own bytes, which need not be valid UTF-8; only the shown name is text.
class CTrackEntry {
public:
    CTrackEntry(QString displayName, QByteArray path)
        : m_displayName(std::move(displayName)), m_path(std::move(path)) {}
    virtual ~CTrackEntry() = default;

    const QString m_displayName;
    const QByteArray m_path;
};
