#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The list kept across runs: an M3U8 playlist of the list in order, with the current entry, its
// position and its state in comment lines of the player's own:
//   #EXTM3U
//   #LUMBRA-SESSION:1
//   #LUMBRA-CURRENT:<index of the current entry among the entries, or -1>
//   #LUMBRA-POSITION:<milliseconds>
//   #LUMBRA-STATE:playing|paused|stopped
//   <one absolute path a line, as its bytes>
// Any playlist reader takes the file as a plain list. A path that a line cannot hold (one with a
// line break in its name) is written as a file:// URI with its bytes percent-encoded.
namespace sessionfile {

enum class PlayState { Stopped, Playing, Paused };

struct Session {
    QList<QByteArray> paths; // absolute, in list order
    int current = -1;        // index into paths; -1: none
    qint64 positionMs = 0;
    PlayState state = PlayState::Stopped;
};

// The playlist of paths alone, as the bar's "save the list" writes it: #EXTM3U, then one path a
// line.
QByteArray FormatPlaylist(const QList<QByteArray>& paths);
QByteArray Format(const Session& session);

// The session of a file's bytes, or nothing when they are not a session file of this grammar. A
// current index outside the list, a negative position or an unknown state leave the session
// without a current entry; lines that are not absolute paths are not entries.
std::optional<Session> Parse(QByteArrayView bytes);

// $XDG_STATE_HOME/lumbra/session.m3u8, with ~/.local/state for an unset or relative
// $XDG_STATE_HOME.
QString DefaultPath();

// Replaces the file atomically (a kill leaves the old file or the new one), creating its folder;
// false with reason set when any step failed, the old file then kept whole.
bool Save(const QString& path, QByteArrayView bytes, QString& reason);
// The session stored at path; nothing when the file is missing, unreadable or broken.
std::optional<Session> Load(const QString& path);

} // namespace sessionfile
