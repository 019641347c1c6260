#pragma once

#include <QString>

class PlayerCore;

namespace sources {

// path itself when it is absolute, else resolved against the current directory now, so that a
// track's path stays valid when a later scan or dialog moves the current directory.
QString AbsoluteFromCurrent(const QString& path);

// The folder scan of drops and startup folders: makes folder the current directory and appends
// its MP3 files one level deep, in name order, with AddTrack (entry name, full path). Returns
// true when it appended at least one track.
bool AppendFolderTracks(PlayerCore& core, const QString& folder);

} // namespace sources
