// The tag reader on any bytes as the content of a file, and the decoding of single-byte tag text
// on the same bytes. Neither may crash, hang or read outside its buffers; a picture over the
// limit is never handed on, and the text decoding keeps what it must keep.
#include "fuzzcheck.h"
#include "legacytext.h"
#include "memoryfile.h"
#include "tagreader.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Small, so that pictures over the limit are met often.
constexpr qsizetype kMaxPicture = 64;

void CheckTextDecoding(const QByteArray& bytes) {
    const QString text = tags::DecodeSingleByteText(bytes);
    Check(text.size() <= bytes.size(), "a byte gives at most one character");
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        Check(text == QString::fromLatin1(bytes), "plain ASCII stays as it is");
    // Shift-JIS is chosen only with a two-byte character, so fewer characters than bytes.
    Check(text.size() < bytes.size() || text == QString::fromLatin1(bytes),
          "a text of one character a byte is Latin-1");
    Check(tags::RedecodeLatin1Text(QString::fromLatin1(bytes)) ==
              (ascii ? QString::fromLatin1(bytes) : text),
          "text read as Latin-1 is decoded again as its bytes are");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckTextDecoding(bytes.left(256));

    // A file in memory: a regular file to the reader, named by its /proc path.
    const MemoryFile file("tags", data, size);
    const std::string& path = file.Path();
    const tags::TrackTags read = tags::ReadTags(QByteArray::fromStdString(path), kMaxPicture);
    Check(read.picture.size() <= kMaxPicture, "a picture over the limit is left out");
    Check(!(read.pictureSkipped && !read.picture.isEmpty()), "a skipped picture is not given");
    Check(read.trackNumber >= 0, "a track number is never negative");
    return 0;
}
