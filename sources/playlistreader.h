#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>
#include <vector>

// M3U, M3U8 and PLS playlists read into the paths they name. Parse is pure (the playlist's bytes
// and its path in, paths out) and touches no file; which of the paths name MP3 files is for the
// caller to find out.
namespace playlistreader {

enum class Format { M3u, M3u8, Pls };

// By the name's extension in any letter case: .m3u, .m3u8, .pls; nothing for other names.
std::optional<Format> FormatOf(QByteArrayView path);

// Why an entry of a playlist added nothing.
enum class Skip { NotMp3, Missing, Remote, ForeignPath, Playlist };
inline constexpr int kSkipKinds = 5;

// How many entries were skipped, by reason.
class SkipCounts {
public:
    void Add(Skip reason, int count = 1) { m_counts[static_cast<int>(reason)] += count; }
    int Of(Skip reason) const { return m_counts[static_cast<int>(reason)]; }
    int Total() const;
    // "3 (2 missing, 1 remote)"; the reasons with a count, in a fixed order.
    QByteArray Describe() const;
    bool operator==(const SkipCounts&) const = default;

private:
    std::array<int, kSkipKinds> m_counts{};
};

// One entry that may name a local file: path is absolute when the playlist's path is. When the
// playlist's text was decoded from Shift-JIS or Latin-1, path is that text as UTF-8 and
// undecodedPath the same entry from the file's own bytes, for files whose names kept that
// encoding; empty otherwise.
struct Entry {
    QByteArray path;
    QByteArray undecodedPath;
    bool operator==(const Entry&) const = default;
};

struct Parsed {
    std::vector<Entry> entries; // in the playlist's order (PLS: in the order of N)
    SkipCounts skipped;         // remote entries and other systems' paths
};

// Reads a playlist's bytes. The format and the folder that relative entries start from come from
// playlistPath. M3U: one entry a line; lines that begin with "#" (#EXTM3U, #EXTINF, comments) are
// skipped. PLS: FileN= entries; TitleN=, LengthN=, NumberOfEntries= and other keys are skipped.
// Entries are absolute paths, paths relative to the playlist's folder, or file:// URIs
// (percent-decoded bytes; no host or "localhost"). CRLF, a UTF-8 byte-order mark and blank lines
// are taken. A .m3u8 is UTF-8; a .m3u or .pls is UTF-8 when it decodes as UTF-8, else
// Shift-JIS when it reads as Japanese Shift-JIS, else Latin-1.
Parsed Parse(QByteArrayView bytes, const QByteArray& playlistPath);

} // namespace playlistreader
