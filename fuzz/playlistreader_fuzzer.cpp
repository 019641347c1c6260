// A playlist of any bytes, read as each of the three formats. Besides not crashing: every entry
// is an absolute path (the playlist's path is), its undecoded twin too when there is one, and
// no more entries come out than the file has lines.
#include "fuzzcheck.h"
#include "playlistreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype lines = bytes.count('\n') + 1;
    for (const char* path : {"/music/lists/a.m3u", "/music/lists/a.m3u8", "/a.pls"}) {
        const playlistreader::Parsed parsed = playlistreader::Parse(bytes, path);
        Check(static_cast<qsizetype>(parsed.entries.size()) + parsed.skipped.Total() <= lines,
              "at most one entry a line");
        for (const playlistreader::Entry& entry : parsed.entries) {
            Check(entry.path.startsWith('/'), "entries are absolute");
            Check(entry.undecodedPath.isEmpty() || entry.undecodedPath.startsWith('/'),
                  "undecoded entries are absolute");
            Check(entry.undecodedPath != entry.path, "an undecoded twin differs");
        }
        Check(parsed.skipped.Of(playlistreader::Skip::Missing) == 0 &&
                  parsed.skipped.Of(playlistreader::Skip::NotMp3) == 0 &&
                  parsed.skipped.Of(playlistreader::Skip::Playlist) == 0,
              "the parse looks at no file");
    }
    return 0;
}
