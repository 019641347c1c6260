#pragma once

#include <QString>

#include <utility>

// One track: the name shown to the user and the full path used to open it.
class CTrackEntry {
public:
    CTrackEntry(QString displayName, QString path)
        : m_displayName(std::move(displayName)), m_path(std::move(path)) {}
    virtual ~CTrackEntry() = default;

    const QString m_displayName;
    const QString m_path;
};
