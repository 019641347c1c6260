#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// One track: the name shown to the user and the full path used to open it. The path is the file
// system's bytes, which need not be valid UTF-8; only the shown name is text. A large folder
// makes a long list, so an entry holds no text of its own: it points to its file name,
// zero-terminated in storage the track list keeps, and to the folder it shares with the entries
// around it (TrackList). The name and the path are made when asked for.
class CTrackEntry {
public:
    // The file name up to its last "." (the whole name when it has none), with a replacement
    // character for each byte that is not UTF-8.
    QString DisplayName() const;
    QByteArray Path() const;
    // Path() == path, without making the path.
    bool HasPath(QByteArrayView path) const;

private:
    friend class TrackList;

    // What consecutive entries share: the folder their file names follow. An entry whose path
    // does not end in its file name has a run of its own.
    struct Run {
        QByteArrayView folder; // with its final "/" (or empty); the whole path when whole
        bool whole = false;
    };

public:
    // Made by the track list only (a run is its own).
    CTrackEntry(const char* fileName, const Run* run) : m_fileName(fileName), m_run(run) {}

private:
    QByteArrayView FileName() const { return QByteArrayView(m_fileName); }

    const char* m_fileName; // zero-terminated
    const Run* m_run;
};
