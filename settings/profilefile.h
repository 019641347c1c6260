#pragma once

#include <QString>

#include <string>

// Disk access of the profile: whole-file reads with limits, atomic replacement.
namespace ProfileFile {

enum class ReadResult { Read, Missing, Failed };

// Reads the whole file into bytes. Missing: no such file (bytes empty). Failed: the file exists but
// cannot be taken as a profile (not a regular file, unreadable, too large); reason says why.
ReadResult Read(const QString& path, std::string& bytes, QString& reason);

// Replaces the file with bytes through a temporary file in the same folder and a rename, creating
// the folder when missing; a kill at any moment leaves either the old or the new file. On failure
// the old file is untouched, no temporary file is left, reason names the failed step and the
// system's reason (a full disk shows at the write or the sync), and false is returned.
bool Replace(const QString& path, const std::string& bytes, QString& reason);

// The file Replace writes for path: where a link points, else path itself. Its temporary file is
// ".<that file's name>.<pid>.<n>.tmp" in the same folder.
QString WrittenPath(const QString& path);

} // namespace ProfileFile
