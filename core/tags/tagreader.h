#pragma once

#include <QByteArray>
#include <QString>

// The tags of an MP3 file as the desktop shows them: ID3v2 (2.2 to 2.4) where it has a field,
// ID3v1 otherwise. Reads the file, so it runs off the GUI thread.
namespace tags {

struct TrackTags {
    QString title;
    QString artist;
    QString album;
    int trackNumber = 0; // 0 when not given
    QByteArray picture;  // the front cover, else the first picture; empty when none or too large
    QString pictureMime; // as the tag names the picture's type
    bool pictureSkipped = false; // there was one, larger than the limit
};

// Reads the file's tags; a file that cannot be read or holds none gives empty tags. A picture
// larger than maxPictureBytes is left out.
TrackTags ReadTags(const QByteArray& path, qsizetype maxPictureBytes);

} // namespace tags
