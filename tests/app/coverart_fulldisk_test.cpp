// The front covers' files on a runtime folder that fills up: a cover that does not fit whole is
// not handed out, leaves no file behind and says why in one line.
#include "coverart.h"
#include "filebytes.h"
#include "fullfolder.h"
#include "id3writer.h"
#include "tracktagloader.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// The files in the covers' folders under folder.
QStringList CoverFiles(const QString& folder) {
    QStringList files;
    for (const QString& entry : QDir(folder).entryList({QStringLiteral("lumbra-cover-*")},
                                                       QDir::Dirs | QDir::NoDotAndDotDot))
        files += QDir(folder + QLatin1Char('/') + entry).entryList(QDir::Files | QDir::Hidden);
    return files;
}

TEST(CoverArtFullDiskTest, ACoverThatDoesNotFitWholeIsNotHandedOut) {
    struct Case {
        const char* name;
        qsizetype pictureSize;
        size_t freeBytes;
        bool written;
    };
    // A small picture fits a writer's buffers, so only their flush or the close would see the
    // error; a larger one meets it while it is written.
    const Case cases[] = {
        {"a small picture, nothing free", 3000, 0, false},
        {"a large picture, part of it fits", 200 * 1024, 64 * 1024, false},
        {"a picture that fits", 3000, 64 * 1024, true},
    };
    FullFolder disk;
    const bool mounted = disk.Mount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoverArtFiles files(QFile::encodeName(disk.Folder()));
        // The folder is made first, while there is room, as at an earlier cover.
        files.Remove(files.Write("GIF89a", QStringLiteral("image/gif")));
        if (mounted)
            disk.LeaveFree(c.freeBytes);
        const QByteArray picture(c.pictureSize, 'c');
        testing::internal::CaptureStderr();
        QString path;
        if (mounted) {
            path = files.Write(picture, QStringLiteral("image/png"));
        } else {
            const FileSizeLimit limit(c.freeBytes);
            path = files.Write(picture, QStringLiteral("image/png"));
        }
        const std::string errors = testing::internal::GetCapturedStderr();
        if (c.written) {
            EXPECT_EQ(ReadAll(path), picture);
            EXPECT_EQ(CoverFiles(disk.Folder()).size(), 1);
        } else {
            EXPECT_TRUE(path.isEmpty()) << path.toStdString();
            EXPECT_TRUE(CoverFiles(disk.Folder()).isEmpty());
            EXPECT_NE(errors.find("lumbra.mpris: cannot write the cover"), std::string::npos)
                << errors;
            EXPECT_NE(errors.find(mounted ? "No space left on device" : "File too large"),
                      std::string::npos)
                << errors;
        }
        files.Close();
        QFile::remove(disk.Folder() + QStringLiteral("/filler"));
    }
}

TEST(CoverArtFullDiskTest, TheTagsOfATrackWhoseCoverDoesNotFitComeWithoutOne) {
    FullFolder disk;
    if (!disk.Mount())
        GTEST_SKIP() << "no tmpfs of its own without root";
    QTemporaryDir music;
    const QString path = music.filePath(QStringLiteral("covered.mp3"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            id3writer::Id3v2(3, {id3writer::Text("TIT2", 0, "Covered"),
                                 id3writer::Picture(3, "image/png", QByteArray(4000, '\x89'))}) +
            ReadAll(QStringLiteral(LUMBRA_FIXTURE_DIR "/tone_short.mp3")));
    }
    disk.LeaveFree(0);
    TrackTagLoader loader(QFile::encodeName(disk.Folder()));
    QSignalSpy ready(&loader, &TrackTagLoader::Ready);
    testing::internal::CaptureStderr();
    loader.Request(QFile::encodeName(path));
    const bool arrived = ready.wait(60000);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(arrived);
    ASSERT_NE(loader.Current(), nullptr);
    EXPECT_EQ(loader.Current()->tags.title, QStringLiteral("Covered"));
    EXPECT_TRUE(loader.Current()->artPath.isEmpty()) << loader.Current()->artPath.toStdString();
    EXPECT_TRUE(CoverFiles(disk.Folder()).isEmpty());
}

} // namespace
