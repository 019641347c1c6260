#pragma once

#include "folderwalk.h"
#include "mp3names.h"
#include "playlistreader.h"

#include <QByteArray>

#include <functional>
#include <optional>

// What one path from outside the player stands for, as tracks: an MP3 file, a folder's MP3
// files, a playlist's entries. Every file-system call of it may block for as long as the file
// system takes, so it runs off the GUI thread (TrackLoader).
namespace pathresolver {

// How a path that names a file is taken.
enum class Files {
    Mp3Only,     // a regular file whose name ends in ".mp3" (drops, opens from outside)
    AnyExisting, // any regular file; a missing one is skipped (a list restored from a file)
    Unchecked,   // taken as given, without a look (the add-files dialog's choice)
    FoldersOnly, // only a folder gives tracks (startup folders)
};

struct Options {
    Files files = Files::Mp3Only;
    folderwalk::Depth folders = folderwalk::Depth::OneLevel; // for a path that is a folder
    bool playlists = false;    // a .m3u, .m3u8 or .pls file is opened for its entries
    bool enterFolders = false; // a folder becomes the current directory before it is listed
};

// What a playlist gave.
struct PlaylistReport {
    QByteArray path;
    int added = 0;
    playlistreader::SkipCounts skipped;
    bool unreadable = false;
};

struct Resolved {
    // False when the path names nothing the options take: missing, not a folder for FoldersOnly,
    // a file of another name for Mp3Only.
    bool taken = true;
    std::optional<PlaylistReport> playlist; // when the path was opened as a playlist
};

// Calls onTrack(name, path) for each track of path (absolute), in order. progress is called
// after each answer of the file system; it returns false to stop. keep is told of each folder
// listing's names before its tracks (mp3names::KeepNames).
Resolved Resolve(const QByteArray& path, const Options& options, const mp3names::Visitor& onTrack,
                 const std::function<bool()>& progress, const mp3names::KeepNames& keep = {});

} // namespace pathresolver
