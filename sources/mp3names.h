#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>

#include <sys/types.h>

// Name tests and the one-level folder scan shared by drops, startup folders and the add-files
// command. Paths are the file system's bytes, with "/" as separator; neither "." nor "/" is ever
// part of a multi-byte character, so the searches go by byte. Nothing here touches the track
// list or the widgets.
namespace mp3names {

// True when the text after the last "." of path reads "mp3" in any letter case. A path
// without any "." has no extension and is not an MP3 name.
bool HasMp3Extension(QByteArrayView path);

// The text after the last "/" of path, or the whole path when it has none.
QByteArray FileNameOf(const QByteArray& path);

// Lists folder one level deep for files (a symbolic link to a file counts) whose names match
// "*.mp3", in name order: case-insensitive first, then case-sensitive to break ties, so a
// folder lists the same way every time. Subfolders, broken links and unreadable folders give
// nothing. The folder text is used as given; the separator is always put between it and the
// name. Calls visit with each entry's name and folder + "/" + name, in that order; the views are
// valid during the call only, so a large folder costs no memory per entry beyond the listing's.
// progress, when given, is called every few hundred entries read, so that a caller watching
// for a file system that stopped answering can tell a large folder from a stalled one.
using Visitor = std::function<void(QByteArrayView name, QByteArrayView path)>;
// Told, before a folder's files are visited, the bytes their names are views of, each name
// zero-terminated there: a caller that keeps the names may keep this (a shared copy) instead of
// a copy of each.
using KeepNames = std::function<void(const QByteArray& names)>;
void VisitFolder(const QByteArray& folder, const Visitor& visit,
                 const std::function<void()>& progress = {}, const KeepNames& keep = {});

// What ListFolder hands out of one folder.
struct FolderVisit {
    Visitor files; // the MP3 files, as VisitFolder visits them
    // When set: the subfolders (a symbolic link to a folder counts), hidden ones (a name that
    // begins with ".") left out, in the same name order, after the files.
    Visitor subfolders;
    // When set: asked with the opened folder's device and inode before it is read; false reads
    // nothing of it.
    std::function<bool(dev_t, ino_t)> enter;
    std::function<void()> progress; // as for VisitFolder
    KeepNames keep;                 // as for VisitFolder, for the files
};

// VisitFolder, with the folder's subfolders from the same listing.
void ListFolder(const QByteArray& folder, const FolderVisit& visit);

} // namespace mp3names
