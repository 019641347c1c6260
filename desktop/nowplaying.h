#pragma once

#include "traytooltip.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class SleepInhibitor;
class TrackNotifier;

// What the desktop is told of the open track: the tray icon's tooltip follows every change of
// track and state; a notification goes when a track starts playing (a new track, or the same one
// after a stop), once its tags are read, while notifications are on; suspending is inhibited
// while a track plays. A pause and a resume of the same track start nothing.
class NowPlaying {
public:
    struct Tags {
        QString title;     // empty without a tag
        QString artist;    // empty without a tag
        QString album;     // empty without a tag
        QString coverPath; // the front cover's file; empty without one
    };

    // The open track: the current list entry, its state and, once read, its tags.
    struct Open {
        int index = -1;
        QByteArray path;
        QString shownName; // the bar's name of the track
        traytooltip::TrackState state = traytooltip::TrackState::Stopped;
        std::optional<Tags> tags;
    };

    using ToolTipSetter = std::function<void(const QString&)>;
    using NotifyOn = std::function<bool()>;

    NowPlaying(TrackNotifier& notifier, SleepInhibitor& inhibitor, ToolTipSetter setToolTip,
               NotifyOn notifyOn);

    // What is open now; none when no track is.
    void Update(const std::optional<Open>& open);

private:
    bool StartsPlaying(const std::optional<Open>& open) const;

    TrackNotifier& m_notifier;
    SleepInhibitor& m_inhibitor;
    ToolTipSetter m_setToolTip;
    NotifyOn m_notifyOn;
    std::optional<Open> m_last;
    std::optional<QString> m_toolTip; // as last set
    bool m_notifyDue = false;         // the open track started and waits for its tags to be shown
};
