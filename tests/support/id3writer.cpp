/*
 * Builds ID3 tags byte by byte. Text and Picture make frames, Id3v2 puts a header before each one
 * and before the whole, and Id3v1 is a separate fixed-size block.
 */
#include "id3writer.h"

#include <algorithm>

namespace id3writer {

namespace {

// Highest byte first: 258 in 3 bytes gives 00 01 02. Bits that do not fit are dropped.
QByteArray BigEndian(quint32 value, int bytes) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

} // namespace

// Seven bits per byte, 28 in all, higher bits dropped: 300 is 2 * 128 + 44, giving 00 00 02 2C.
QByteArray SyncSafe(quint32 value) {
    QByteArray out;
    for (int i = 3; i >= 0; --i)
        out += static_cast<char>((value >> (7 * i)) & 0x7f);
    return out;
}

QByteArray Id3v2(int version, const std::vector<Frame>& frames) {
    QByteArray body;
    for (const Frame& frame : frames) {
        // A claimed size, zero included, changes only this frame's header; the tag size below
        // still counts the bytes really written.
        const auto size =
            static_cast<quint32>(frame.claimedSize >= 0 ? frame.claimedSize : frame.body.size());
        body += frame.id;
        // Version 2 has a 3-byte size and no flags, version 3 a plain 4-byte size, version 4 a
        // syncsafe one.
        if (version == 2)
            body += BigEndian(size, 3);
        else
            body += version == 4 ? SyncSafe(size) : BigEndian(size, 4);
        if (version != 2)
            body += QByteArray(2, '\0'); // flags
        body += frame.body;
    }
    // The size leaves out the 10-byte header: one version 3 frame with a 4-letter id and 5 body
    // bytes counts 15.
    return QByteArray("ID3") + static_cast<char>(version) + QByteArray(2, '\0') +
           SyncSafe(static_cast<quint32>(body.size())) + body;
}

Frame Text(const char* id, char encoding, const QByteArray& text) {
    return {id, QByteArray(1, encoding) + text};
}

Frame Picture(char type, const QByteArray& mime, const QByteArray& data) {
    return {"APIC", QByteArray(1, '\0') + mime + '\0' + type + QByteArray("cover") + '\0' + data};
}

QByteArray Id3v1(const QByteArray& title, const QByteArray& artist, const QByteArray& album,
                 int track) {
    // Cuts or zero-pads to exactly size bytes, which keeps the total at 128.
    const auto field = [](const QByteArray& text, int size) {
        return text.left(size) + QByteArray(size - std::min<int>(size, text.size()), '\0');
    };
    return QByteArray("TAG") + field(title, 30) + field(artist, 30) + field(album, 30) +
           QByteArray("2001") + QByteArray(28, '\0') + '\0' + static_cast<char>(track) +
           static_cast<char>(255);
}

} // namespace id3writer
