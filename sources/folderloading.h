#pragma once

#include <QByteArray>

class PlayerCore;

namespace sources {

// The folder scan of drops and startup folders: makes folder the current directory and appends
// its MP3 files one level deep, in name order, with AddTrack (entry name, full path). The folder
// is the file system's bytes. Returns true when it appended at least one track.
bool AppendFolderTracks(PlayerCore& core, const QByteArray& folder);

} // namespace sources
