#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class QDBusMessage;
class QDBusPendingCall;

// Tells the desktop's notification server (org.freedesktop.Notifications on the session bus)
// that a track has started: its title, artist, album and front cover, in one notification that
// each new track replaces. Every call is asynchronous and at most one is in flight: a track shown
// while one is pending waits for its answer (it needs the id to replace), and only the newest
// track waiting is sent. Without a server, or with one that never answers, nothing is shown and
// nothing waits; failures go to the lumbra.desktop log only.
class TrackNotifier : public QObject {
    Q_OBJECT

public:
    struct Track {
        QString title;     // the summary: the title tag, else the bar's name of the track
        QString artist;    // empty without a tag
        QString album;     // empty without a tag
        QString coverPath; // the front cover's file; empty without one
        bool operator==(const Track&) const = default;
    };

    // How long a call may stay unanswered before the next track waiting is sent.
    static constexpr int kCallTimeoutMs = 5000;

    explicit TrackNotifier(QDBusConnection bus, QObject* parent = nullptr);

    // Shows the track, replacing the notification shown before.
    void Show(const Track& track);

private:
    void SendNext();
    // Sends the call; its answer goes to the member given once it is in.
    void Call(const QDBusMessage& message,
              void (TrackNotifier::*answered)(const QDBusPendingCall&));
    void AskCapabilities();
    void Notify(const Track& track);
    void OnCapabilities(const QDBusPendingCall& call);
    void OnNotified(const QDBusPendingCall& call);

    QDBusConnection m_bus;
    std::optional<Track> m_waiting;   // the newest track not sent yet
    bool m_pending = false;           // a call is in flight
    std::optional<bool> m_bodyMarkup; // whether the server reads the body as markup; asked once
    uint m_shownId = 0;               // the server's id of the last notification, 0 for none
};
