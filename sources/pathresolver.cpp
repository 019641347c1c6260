/*
 * Turns one path into track callbacks: the options and, unless they say Unchecked, a stat decide
 * whether it is taken as a file, a folder or a playlist. Files go to the visitor directly, folders
 * through folderwalk, and playlists through playlistreader, whose entries are then checked one by
 * one. A playlist named inside a playlist is counted as skipped, so playlists do not nest. A false
 * answer from progress ends the work but leaves the tracks already delivered with the caller.
 */
#include "pathresolver.h"

#include "localpaths.h"

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pathresolver {

namespace {

using playlistreader::Skip;

enum class Type { Missing, File, Folder, Other };

// stat follows links, so a link to a file is a File, while a broken link is Missing, as is a path
// below a folder that cannot be entered.
Type TypeOf(const QByteArray& path) {
    struct stat info {};
    // A NUL byte would end the path early and name another file.
    if (path.isEmpty() || path.contains('\0') || ::stat(path.constData(), &info) != 0)
        return Type::Missing;
    if (S_ISREG(info.st_mode))
        return Type::File;
    return S_ISDIR(info.st_mode) ? Type::Folder : Type::Other;
}

// The whole file, or nothing when it cannot be read.
std::optional<QByteArray> ReadFile(const QByteArray& path, const std::function<bool()>& progress) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // A stop drops the bytes read so far and looks like a read error to the caller, which
        // reports the playlist as unreadable. At the end of the file progress is not asked.
        if (got < 0 || (got > 0 && !progress())) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

void AddFile(const QByteArray& path, const mp3names::Visitor& onTrack) {
    const QByteArray name = mp3names::FileNameOf(path);
    onTrack(name, path);
}

// The report starts with the parser's skip counts and adds those found by looking at the entries.
// After a stop it holds the counts up to that point.
PlaylistReport OpenPlaylist(const QByteArray& path, const mp3names::Visitor& onTrack,
                            const std::function<bool()>& progress,
                            const mp3names::KeepNames& keep) {
    PlaylistReport report;
    report.path = path;
    const std::optional<QByteArray> bytes = ReadFile(path, progress);
    if (!bytes) {
        report.unreadable = true;
        return report;
    }
    playlistreader::Parsed parsed = playlistreader::Parse(*bytes, path);
    report.skipped = parsed.skipped;
    // Stands in for onTrack for single files and folder walks alike, so that added counts both.
    const mp3names::Visitor counted = [&](QByteArrayView name, QByteArrayView track) {
        ++report.added;
        onTrack(name, track);
    };
    for (const playlistreader::Entry& entry : parsed.entries) {
        if (!progress())
            break;
        if (playlistreader::FormatOf(entry.path)) {
            report.skipped.Add(Skip::Playlist);
            continue;
        }
        QByteArray entryPath = entry.path;
        Type type = TypeOf(entryPath);
        // The decoded path comes first. The raw bytes are the second try, for a Shift-JIS playlist
        // whose files still carry Shift-JIS names; if both name nothing, the entry counts as
        // missing once.
        if (type == Type::Missing && !entry.undecodedPath.isEmpty()) {
            entryPath = entry.undecodedPath;
            type = TypeOf(entryPath);
        }
        if (!progress())
            break;
        switch (type) {
        case Type::Missing:
            report.skipped.Add(Skip::Missing);
            break;
        case Type::Folder: {
            // The walk does not say how many files it found: 7 before and 7 after means none.
            const int before = report.added;
            folderwalk::Walk(entryPath, folderwalk::Depth::Recursive, counted, progress, keep);
            if (report.added == before)
                report.skipped.Add(Skip::NotMp3); // a folder without MP3 files
            break;
        }
        case Type::File:
            if (mp3names::HasMp3Extension(entryPath)) {
                AddFile(entryPath, counted);
                break;
            }
            // An existing file with another ending, such as "cover.jpg", counts like a device or a
            // socket.
            [[fallthrough]];
        case Type::Other:
            report.skipped.Add(Skip::NotMp3);
            break;
        }
    }
    return report;
}

} // namespace

Resolved Resolve(const QByteArray& path, const Options& options, const mp3names::Visitor& onTrack,
                 const std::function<bool()>& progress, const mp3names::KeepNames& keep) {
    if (path.isEmpty())
        return {};
    const bool playlistName = options.playlists && playlistreader::FormatOf(path).has_value();
    // No stat is made here, so a missing file is still handed on as a track; only a playlist's
    // name leads to a read.
    if (options.files == Files::Unchecked) {
        if (playlistName)
            return {true, OpenPlaylist(path, onTrack, progress, keep)};
        AddFile(path, onTrack);
        return {};
    }
    const Type type = TypeOf(path);
    // progress is called without a test for an empty function, so the caller must pass a real one.
    if (!progress())
        return {};
    if (options.files == Files::FoldersOnly && type != Type::Folder)
        return {false, {}};
    // Comes before the track rule below, since AnyExisting would take "list.m3u" itself as a
    // track.
    if (type == Type::File && playlistName)
        return {true, OpenPlaylist(path, onTrack, progress, keep)};
    // Only files become tracks: a folder whose own name ends in ".mp3" could never play.
    const bool file = type == Type::File &&
                      (options.files == Files::AnyExisting || mp3names::HasMp3Extension(path));
    if (file)
        AddFile(path, onTrack);
    if (type == Type::Folder) {
        // The current directory follows the last folder scanned; the add-files dialog may open
        // there. The listing goes by the folder's path, so a folder that cannot be entered never
        // lists the previous current directory under its own name.
        if (options.enterFolders)
            localpaths::SetCurrentDirectory(path);
        folderwalk::Walk(path, options.folders, onTrack, progress, keep);
    }
    // A folder counts as taken even when it gave no tracks.
    return {file || type == Type::Folder, {}};
}

} // namespace pathresolver
