#include "tagreader.h"

#include "legacytext.h"

#include <mpg123.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace tags {
namespace {

constexpr char kFrontCover = 3; // the ID3v2 picture type of the front cover

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// The first of the string's texts (a text frame may hold several, split by NUL).
QString TextOf(const mpg123_string* text) {
    if (text == nullptr || text->p == nullptr || text->fill == 0)
        return {};
    const QString decoded =
        QString::fromUtf8(text->p, static_cast<qsizetype>(strnlen(text->p, text->fill)));
    // The library reads a Latin-1 frame as Latin-1; it may be Shift-JIS.
    return RedecodeLatin1Text(decoded).trimmed();
}

// A fixed ID3v1 field: up to its first NUL, blanks at the end dropped.
QString FieldOf(const char* field, std::size_t size) {
    return DecodeSingleByteText(QByteArray(field, static_cast<qsizetype>(strnlen(field, size))))
        .trimmed();
}

// "3" or "3/12" as 3; 0 for anything else.
int TrackNumberOf(const QString& text) {
    bool ok = false;
    const int number = text.section(QLatin1Char('/'), 0, 0).trimmed().toInt(&ok);
    return ok && number > 0 ? number : 0;
}

void TakeVersion2(const mpg123_id3v2& v2, qsizetype maxPictureBytes, TrackTags& tags) {
    tags.title = TextOf(v2.title);
    tags.artist = TextOf(v2.artist);
    tags.album = TextOf(v2.album);
    for (std::size_t i = 0; i < v2.texts; ++i) {
        if (std::memcmp(v2.text[i].id, "TRCK", 4) == 0)
            tags.trackNumber = TrackNumberOf(TextOf(&v2.text[i].text));
    }
    const mpg123_picture* chosen = nullptr;
    for (std::size_t i = 0; i < v2.pictures; ++i) {
        if (v2.picture[i].type == kFrontCover) {
            chosen = &v2.picture[i];
            break;
        }
    }
    if (chosen == nullptr && v2.pictures > 0)
        chosen = &v2.picture[0];
    if (chosen == nullptr || chosen->data == nullptr || chosen->size == 0)
        return;
    if (chosen->size > static_cast<std::size_t>(maxPictureBytes)) {
        tags.pictureSkipped = true;
        return;
    }
    tags.picture = QByteArray(reinterpret_cast<const char*>(chosen->data),
                              static_cast<qsizetype>(chosen->size));
    tags.pictureMime = TextOf(&chosen->mime_type);
}

// ID3v1 fills what ID3v2 left empty.
void TakeVersion1(const mpg123_id3v1& v1, TrackTags& tags) {
    if (tags.title.isEmpty())
        tags.title = FieldOf(v1.title, sizeof v1.title);
    if (tags.artist.isEmpty())
        tags.artist = FieldOf(v1.artist, sizeof v1.artist);
    if (tags.album.isEmpty())
        tags.album = FieldOf(v1.album, sizeof v1.album);
    // ID3v1.1: a NUL before the comment's last byte, which is the track number.
    if (tags.trackNumber == 0 && v1.comment[28] == '\0')
        tags.trackNumber = static_cast<unsigned char>(v1.comment[29]);
}

} // namespace

TrackTags ReadTags(const QByteArray& path, qsizetype maxPictureBytes) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });
    TrackTags tags;
    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle)
        return tags;
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_PICTURE, 0.0);
    if (mpg123_open(handle.get(), path.constData()) != MPG123_OK)
        return tags;
    // The ID3v2 tag is read on the way to the first frame; ID3v1 when the file is opened.
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    mpg123_getformat(handle.get(), &rate, &channels, &encoding);
    if ((mpg123_meta_check(handle.get()) & MPG123_ID3) == 0)
        return tags;
    mpg123_id3v1* v1 = nullptr;
    mpg123_id3v2* v2 = nullptr;
    if (mpg123_id3(handle.get(), &v1, &v2) != MPG123_OK)
        return tags;
    if (v2 != nullptr)
        TakeVersion2(*v2, maxPictureBytes, tags);
    if (v1 != nullptr)
        TakeVersion1(*v1, tags);
    return tags;
}

} // namespace tags
