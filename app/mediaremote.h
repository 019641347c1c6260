#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class CPlayerDialog;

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
        bool operator==(const State&) const = default;
    };

    explicit MediaRemote(CPlayerDialog& bar, QObject* parent = nullptr);

    State Current() const;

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
    // The bar's title, its transport buttons or its list changed, so Current() may differ.
    // Sent once the change is complete, from the event loop.
    void MayHaveChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Enabled(int id) const;
    void Send(int id);
    void Schedule();

    CPlayerDialog& m_bar;
    bool m_scheduled = false;
};
