#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Paths as the file system's own bytes. Qt decodes file names as UTF-8 and replaces bytes that
// are not UTF-8 (a name from an old Shift-JIS archive, say), so a path taken as text cannot open
// such a file again. The track sources keep paths as bytes and decode them only to show them.
namespace localpaths {

// The process's current directory, or empty when it cannot be named.
QByteArray CurrentDirectory();
// Makes path the current directory; false, and nothing changed, when it cannot be entered.
bool SetCurrentDirectory(const QByteArray& path);

// path itself when it is absolute (or empty), else resolved against the current directory now.
QByteArray AbsoluteFromCurrent(const QByteArray& path);
// The path up to its last "/" ("/" for an entry of the root), or empty without any "/".
QByteArray FolderOf(const QByteArray& path);

bool IsDirectory(const QByteArray& path); // following links
bool IsFile(const QByteArray& path);      // a regular file, following links

// The bytes of the file that a path shown by Qt (a file dialog's choice) names. Where a part of
// it holds replacement characters, the folder is listed and the entry whose decoded name reads
// the same is taken; of several such entries the one whose bytes sort first. A part that names
// nothing stays as its UTF-8 text, so that opening it fails as for any missing file.
QByteArray FromShownPath(const QString& shown);

// The local files of a text/uri-list, in its order, as bytes: percent-encoded bytes are taken as
// they are, whatever the encoding of the name. Comments, other schemes and files on other hosts
// are left out.
QList<QByteArray> LocalFilesOfUriList(const QByteArray& uriList);

} // namespace localpaths
