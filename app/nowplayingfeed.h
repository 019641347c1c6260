#pragma once

#include "nowplaying.h"
#include "sleepinhibitor.h"
#include "tracknotifier.h"

#include <QDBusConnection>
#include <QObject>

class CPlayerDialog;
class MediaRemote;
class TrackTagLoader;

// Tells the desktop what the bar has open (NowPlaying): the open track and its state as the
// remote control sees the bar, its tags as the MPRIS service's loader reads them. The tray
// icon's tooltip follows; a notification goes when a track starts playing while the bar's notify
// mode is 1; suspending is inhibited while a track plays and released when this ends.
class NowPlayingFeed : public QObject {
    Q_OBJECT

public:
    NowPlayingFeed(CPlayerDialog& bar, MediaRemote& remote, const TrackTagLoader& tags,
                   QDBusConnection sessionBus, SleepInhibitor::BusOpener systemBus,
                   QObject* parent = nullptr);

private:
    void Update();

    MediaRemote& m_remote;
    const TrackTagLoader& m_tags;
    TrackNotifier m_notifier;
    SleepInhibitor m_inhibitor;
    NowPlaying m_nowPlaying;
};
