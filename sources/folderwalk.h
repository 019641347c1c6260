#pragma once

#include "mp3names.h"

#include <QByteArray>

#include <functional>

// The MP3 files of a folder, one level deep or with all its subfolders. Paths are the file
// system's bytes, used as given; nothing here touches the track list.
namespace folderwalk {

enum class Depth { OneLevel, Recursive };

// Visits the folder's own MP3 files in name order (mp3names::VisitFolder); Recursive then walks
// each subfolder in name order, depth first. Hidden folders (a name that begins with ".") are
// left out. A folder is read once however many links lead to it (by device and inode), so a
// link loop ends. progress, when given, is called after each folder listed and every few hundred
// entries; it returns false to stop the walk before the next folder. Returns false when stopped.
// keep is told of each folder's names before its files are visited (mp3names::KeepNames).
bool Walk(const QByteArray& folder, Depth depth, const mp3names::Visitor& visit,
          const std::function<bool()>& progress = {}, const mp3names::KeepNames& keep = {});

} // namespace folderwalk
