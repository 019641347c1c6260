#pragma once

#include <QString>

#include <optional>

// The tray icon's tooltip: "Lum-Bra♪", and while a track is open a second line that says what is
// open and in which state.
namespace traytooltip {

enum class TrackState { Playing, Paused, Stopped };

// The open track, as the desktop names it.
struct OpenTrack {
    QString artist;    // the artist tag; empty without one
    QString title;     // the title tag; empty without one
    QString shownName; // the bar's name of the track
    TrackState state = TrackState::Stopped;
};

// What the desktop calls a track: "artist – title" from its tags, the title alone without an
// artist, the bar's name of the track without a title. Line breaks and runs of blanks become
// one blank, so that the name is one line.
QString TrackName(const QString& artist, const QString& title, const QString& shownName);

// The tooltip: "Lum-Bra♪" alone without an open track. With one, a second line of its name, cut
// to 63 bytes of UTF-8 between characters (an ellipsis marks the cut), then its state in full.
QString ToolTip(const std::optional<OpenTrack>& open);

} // namespace traytooltip
