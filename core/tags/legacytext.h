#pragma once

#include <QByteArray>
#include <QString>

// Tag text that was stored as single bytes (ID3v1, and ID3v2 frames marked Latin-1). Files made
// on Japanese systems often hold Shift-JIS there.
namespace tags {

// Shift-JIS (as Windows writes it) when the bytes are valid Shift-JIS and hold Japanese: at least
// one two-byte character led by 0x81-0x9F (kana, Japanese punctuation or the common kanji), which
// Latin-1 text never holds since those bytes are control codes there. Latin-1 otherwise.
QString DecodeSingleByteText(const QByteArray& bytes);

// Text a decoder has already read as Latin-1 (every character below U+0100): decoded again from
// its bytes by DecodeSingleByteText. Other text is returned as it is.
QString RedecodeLatin1Text(const QString& text);

} // namespace tags
