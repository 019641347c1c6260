#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

class PlayerCore;
class RemoteBar;

// What a remote control (media keys, a desktop's media widget) sees of the bar and what it may
// ask of it. Every request is sent as the command id its button or menu item sends, and only
// while that button is enabled or that item is offered, so the bar's own rules hold.
class MediaRemote : public QObject {
    Q_OBJECT

public:
    enum class Status { Stopped, Playing, Paused };

    struct State {
        Status status = Status::Stopped;
        int trackIndex = -1; // the current list entry, -1 for none
        QString title;       // its shown name
        QByteArray path;     // its path, as the file system's bytes
        bool canGoNext = false;
        bool canGoPrevious = false;
        bool canPlay = false;
        bool canPause = false;
        int playMode = 0; // as the bar's play mode
        bool operator==(const State&) const = default;
    };

    explicit MediaRemote(RemoteBar& bar, QObject* parent = nullptr);
    ~MediaRemote() override;

    State Current() const;

    // The open track's play position and length in milliseconds, asked of the device; -1 when
    // no track is open or the device does not tell.
    qint64 PositionMs() const;
    qint64 LengthMs() const;
    // Moves the open track's play position; false when none is open or the device refuses.
    bool SeekTo(qint64 positionMs);
    // The output volume, 0.0 to 1.0; a value outside is taken as the nearer end.
    double Volume() const;
    void SetVolume(double volume);
    // Changes the play mode as the properties sheet's OK does: the bar's menus follow and the
    // mode is saved at exit.
    void SetPlayMode(int playMode);

    void PlayPause();
    void Play();
    void Pause();
    void Stop();
    void Next();
    void Previous();
    // Adds local files or folders as a drop of them adds them, then plays the first track they
    // added, whatever the play-after-drop setting says: the desktop asked to hear them.
    void Open(const QList<QByteArray>& paths);
    // Shows the bar in front of other windows, also when it is minimised.
    void Raise();

Q_SIGNALS:
    // The bar's title, its transport buttons, its list or play mode, the volume or the open
    // track's length changed, so Current(), Volume() or LengthMs() may differ.
    // Sent once the change is complete, from the event loop.
    void MayHaveChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Enabled(int id) const;
    qint64 AskMs(const char* command) const;
    void Send(int id);
    void Schedule();

    RemoteBar& m_bar;
    PlayerCore& m_player;
    bool m_scheduled = false;
};
