#pragma once

#include "mediaremote.h"
#include "tracktagloader.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The player on the session bus as an MPRIS 2 media player, for media keys and the desktop's
// media widgets. Both interfaces are adaptors on one object at /org/mpris/MediaPlayer2.
class MprisService : public QObject {
    Q_OBJECT

public:
    // runtimeDir: where the front covers' folder goes; by default $XDG_RUNTIME_DIR.
    explicit MprisService(MediaRemote& remote, QObject* parent = nullptr);
    MprisService(MediaRemote& remote, const QByteArray& runtimeDir, QObject* parent = nullptr);

    // Takes a name on the session bus; false when there is no session bus (the player then
    // runs without it) or the bus refuses.
    bool Register();

    MediaRemote& Remote() { return m_remote; }
    QVariantMap PlayerProperties() const;
    // The current track's metadata: its id, url, title (the tag's, else the shown name),
    // artist, album, number, length and front cover.
    QVariantMap Metadata() const;
    // The id of the current track in the metadata.
    QString TrackId() const;

Q_SIGNALS:
    // Quit was called: the player leaves as through its exit command.
    void QuitRequested();
    // The player's properties that changed since the last notice, as PropertiesChanged sends
    // them on the bus.
    void PropertiesChanged(const QVariantMap& changed);

private:
    void OnBarChanged();
    void AnnounceChanges();

    MediaRemote& m_remote;
    TrackTagLoader m_tags;
    QVariantMap m_announced;
    bool m_registered = false;
};

// org.mpris.MediaPlayer2
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

public:
    explicit MprisRootAdaptor(MprisService* service);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const;
    QString DesktopEntry() const;
    QStringList SupportedUriSchemes() const;
    QStringList SupportedMimeTypes() const;

public Q_SLOTS:
    void Raise();
    void Quit();

private:
    MprisService* m_service;
};

// org.mpris.MediaPlayer2.Player. Times are in microseconds, the device's in milliseconds.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
    Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)

public:
    explicit MprisPlayerAdaptor(MprisService* service);

    QString PlaybackStatus() const;
    double Rate() const { return 1.0; }
    double Volume() const;
    void SetVolume(double volume);
    QString LoopStatus() const;
    void SetLoopStatus(const QString& status);
    bool Shuffle() const;
    void SetShuffle(bool shuffle);
    qlonglong Position() const;
    QVariantMap Metadata() const;
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    bool CanPlay() const;
    bool CanPause() const;
    bool CanSeek() const;
    bool CanControl() const { return true; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& track, qlonglong position);
    void OpenUri(const QString& uri);

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    // Pause and stop open no message box and run at once; play, next and previous may open a
    // track, so they run from the event loop.
    void AfterAnswer(void (MediaRemote::*request)());

    MprisService* m_service;
};
