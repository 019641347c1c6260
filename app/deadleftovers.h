#pragma once

#include <QByteArray>
#include <QString>

// What players of this user that were killed left behind, removed at the start of the next one:
// only files and folders of the names the player gives them, owned by this user, of the type
// the player makes, and named after a process that has ended. Anything else is left as it is.
namespace deadleftovers {

// The covers' folders ("lumbra-cover-<pid>-XXXXXX", CoverArtFiles) in runtimeDir, with the
// cover files in them; a folder that holds anything else stays whole.
void RemoveCoverFolders(const QByteArray& runtimeDir);

// The temporary files of a settings write (".<name>.<pid>.<n>.tmp", ProfileFile::Replace) beside
// the profile at profilePath, or beside the file it links to.
void RemoveProfileTemporaries(const QString& profilePath);

} // namespace deadleftovers
