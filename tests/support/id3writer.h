#pragma once

#include <QByteArray>

#include <vector>

// A writer of ID3 tags for tests, for what lame's own tag options do not write: ID3v2.2 and 2.4,
// raw bytes in any encoding, pictures of any size, broken sizes.
namespace id3writer {

struct Frame {
    QByteArray id;
    QByteArray body;
    qint64 claimedSize = -1; // the size written, when not the body's
};

// An ID3v2 tag of the given minor version (2, 3 or 4) holding the frames.
QByteArray Id3v2(int version, const std::vector<Frame>& frames);
// A text frame: the encoding byte (0 Latin-1, 1 UTF-16 with BOM, 3 UTF-8), then the text.
Frame Text(const char* id, char encoding, const QByteArray& text);
// An APIC frame of the given picture type.
Frame Picture(char type, const QByteArray& mime, const QByteArray& data);
// A 128-byte ID3v1.1 tag.
QByteArray Id3v1(const QByteArray& title, const QByteArray& artist, const QByteArray& album,
                 int track);
// The syncsafe form of a size, as ID3v2.4 writes it.
QByteArray SyncSafe(quint32 value);

} // namespace id3writer
