#pragma once

#include "coretext.h"
#include "tracklist.h"

#include <QByteArray>
#include <QString>

#include <random>
#include <string>

class MediaDevice;
class PlayerView;

// The bar's playback logic without widgets: the track list and its combo-box mirror, the media
// device commands, the transport and the track advance. The bar derives from it and provides the
// view; tests drive it with a recording view and device. Runs on the GUI thread only.
class PlayerCore {
public:
    PlayerCore(PlayerView& view, MediaDevice& device);
    virtual ~PlayerCore();
    PlayerCore(const PlayerCore&) = delete;
    PlayerCore& operator=(const PlayerCore&) = delete;

    // Track list. Paths are the file system's bytes; the name shown is decoded from the file
    // name, with replacement characters for bytes that are not UTF-8. The text form is for
    // callers that hold a path as text.
    int AddTrack(const QByteArray& fileName, const QByteArray& path);
    int AddTrack(const QString& fileName, const QString& path);
    // Many tracks at once: AppendTrack appends one without showing it (fileName is a view of
    // storage, zero-terminated there, which the list keeps; TrackList::AppendFile), and
    // ShowAddedTracks then shows every track appended since in the combo box and selects the
    // last, as AddTrack does for one.
    void AppendTrack(QByteArrayView folder, QByteArrayView fileName, const QByteArray& storage);
    void ShowAddedTracks();
    void RebuildTrackCombo();
    void EnableTransport(int ready);
    // Stops and closes the track and empties the list, leaving the playback state and the
    // controls as at a first start without tracks (the title is the view's to set).
    void ClearTracks();

    // Device control. PlainSend has no reply and no notify window.
    int PlainSend(const std::string& command);
    int SendDeviceCommand(const std::string& command);
    bool OpenTrack(const QByteArray& path);
    // "open "<path>" type MPEGVideo alias mp_dev", the path's bytes quoted with inner quotes
    // doubled.
    static std::string OpenCommand(const QByteArray& path);
    // A status query's answer in milliseconds ("status mp_dev position", "... length"), or -1
    // when no track was opened or the device gives no number.
    qint64 StatusMs(const char* command) const;

    // Transport.
    void PlayEntry(int index);
    void OnPlayShown();
    void OnPlay();
    void OnStop();
    void OnPause();
    // Makes entry index current and opens it at positionMs, as a play kept from an earlier run
    // goes on: playing from there, or (paused) standing there as a pause leaves it, so that play
    // resumes it.
    void ResumeEntry(int index, qint64 positionMs, bool paused);

    // Track advance. error: the cause a failure notice carries (MciNotifyEvent::Error).
    int OnMciNotify(int code, int deviceId, int error = 0);
    void OnTrackEnd();
    void OnPlayFailed(int error);
    void OnNextTrack();
    void OnPrevTrack();
    // A uniformly drawn index in 0 .. count - 1, or -1 when the list is empty. The generator is
    // seeded once, at construction; SeedRandom makes the following picks repeatable.
    int RandomPick();
    void SeedRandom(unsigned seed) { m_random.seed(seed); }

    // The playback state, for the bar's other handlers and for tests. Written only by the
    // operations above, except the play mode, which the settings and the properties set.
    int DeviceOpened() const { return m_deviceOpened; }
    const QByteArray& OpenedPath() const { return m_openedPath; }
    int Paused() const { return m_paused; }
    const QString& CurrentName() const { return m_currentName; }
    int PreviousIndex() const { return m_previousIndex; }
    int CurrentIndex() const { return m_currentIndex; }
    int PlayMode() const { return m_playMode; }
    // Tells the view (PlayerView::PlayModeChanged).
    void SetPlayMode(int playMode);
    const TrackList& Tracks() const { return m_trackList; }
    // The device, for what the bar's own commands do not ask of it: the remote control's
    // position, seek and volume.
    MediaDevice& Device() const { return m_device; }

private:
    // Title prefix + m_currentName + suffix (suffix may be empty).
    void ShowStateTitle(CoreText prefix);
    void ShowStateTitle(CoreText prefix, CoreText suffix);
    // After a failed open: the track opened before, which the open stopped and closed, shown
    // stopped, in the title and the buttons. Before any track was opened nothing changes.
    void ShowOpenedTrackStopped();
    // Stop, play and pause as while playing (true) or while stopped, paused or ended (false).
    void SetPlayingControls(bool playing);
    // The file message: path + "が読み込めません" under "ファイルが読み込めません".
    void ShowCannotRead(const QByteArray& path);

    int m_deviceOpened = 0;
    QByteArray m_openedPath;
    QString m_openedName; // the display name of m_openedPath's track
    int m_paused = 0;
    QString m_currentName;
    int m_previousIndex = -1;
    int m_currentIndex = -1;
    int m_playMode = 0;
    TrackList m_trackList;

    PlayerView& m_view;
    MediaDevice& m_device;
    std::mt19937 m_random;
};
