#pragma once

#include "tagreader.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class CoverArtFiles;
class GuiThreadWakeup;

// Reads the current track's tags on a thread of its own and hands them to the GUI thread through
// a GuiThreadWakeup; a result for a track that is no longer the current one is dropped. The front
// cover is written as a file (CoverArtFiles) for the desktop, and removed when the track
// changes and when the loader ends.
class TrackTagLoader : public QObject {
    Q_OBJECT

public:
    struct Result {
        QByteArray path;
        tags::TrackTags tags; // without the picture, which is in the file
        QString artPath;      // the front cover's file, empty without one
    };

    // runtimeDir: where the covers' folder goes ($XDG_RUNTIME_DIR); empty for no covers.
    explicit TrackTagLoader(const QByteArray& runtimeDir, QObject* parent = nullptr);
    ~TrackTagLoader() override;

    // The track whose tags are wanted now; reads them unless they are read or being read.
    void Request(const QByteArray& path);
    // The tags of the requested track once read, else null.
    const Result* Current() const { return m_ready ? &m_current : nullptr; }

Q_SIGNALS:
    // Current() has the tags of the requested track.
    void Ready();

private:
    struct Shared;
    static void Run(const std::shared_ptr<Shared>& shared);
    void TakeResults();
    void Deliver(quint64 serial, const Result& result);
    void DropCurrent();

    std::shared_ptr<CoverArtFiles> m_art;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<GuiThreadWakeup> m_wakeup;
    QByteArray m_requested;
    bool m_hasRequest = false;
    quint64 m_serial = 0;
    Result m_current;
    bool m_ready = false;
};
