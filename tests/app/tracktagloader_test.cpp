// The reading of the current track's tags off the GUI thread and the files of the front covers.
#include "coverart.h"
#include "filebytes.h"
#include "id3writer.h"
#include "tracktagloader.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::IsEmpty;

namespace {

QStringList EntriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
}

const QByteArray kPng("\x89PNG\r\n\x1a\n", 8);

class TrackTagLoaderTest : public testing::Test {
protected:
    // A tone titled title whose front cover holds the picture bytes. Written here, not by lame:
    // a process started from these threaded tests would blind the thread checker.
    QByteArray Tagged(const QString& title, const QByteArray& picture) {
        const QString path = m_music.filePath(title + QStringLiteral(".mp3"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(id3writer::Id3v2(3, {id3writer::Text("TIT2", 0, title.toLatin1()),
                                        id3writer::Picture(3, "image/png", kPng + picture)}) +
                   ReadAll(QStringLiteral(LUMBRA_FIXTURE_DIR "/tone_short.mp3")));
        return QFile::encodeName(path);
    }

    // The covers' folder under the runtime folder, once made.
    QString CoverFolder() const {
        const QStringList entries = EntriesOf(m_runtime.path());
        return entries.isEmpty() ? QString() : m_runtime.filePath(entries.first());
    }

    QTemporaryDir m_music;
    QTemporaryDir m_runtime;
};

} // namespace

TEST_F(TrackTagLoaderTest, TheTagsAndTheCoverOfTheRequestedTrackArrive) {
    const QByteArray path = Tagged(QStringLiteral("First"), "first cover");
    TrackTagLoader loader(QFile::encodeName(m_runtime.path()));
    QSignalSpy ready(&loader, &TrackTagLoader::Ready);
    loader.Request(path);
    EXPECT_EQ(loader.Current(), nullptr); // not before the event loop has run
    ASSERT_TRUE(ready.wait(60000));
    ASSERT_NE(loader.Current(), nullptr);
    EXPECT_EQ(loader.Current()->path, path);
    EXPECT_EQ(loader.Current()->tags.title, QStringLiteral("First"));
    EXPECT_TRUE(loader.Current()->tags.picture.isEmpty()); // it is in the file
    EXPECT_EQ(ReadAll(loader.Current()->artPath), kPng + "first cover");
    EXPECT_TRUE(loader.Current()->artPath.endsWith(QStringLiteral(".png")));

    // The same track again is not read again: its tags stay.
    loader.Request(path);
    ASSERT_NE(loader.Current(), nullptr);
    EXPECT_EQ(loader.Current()->tags.title, QStringLiteral("First"));
}

TEST_F(TrackTagLoaderTest, AResultForATrackNoLongerWantedIsDroppedWithItsCover) {
    const QByteArray first = Tagged(QStringLiteral("First"), "first cover");
    const QByteArray second = Tagged(QStringLiteral("Second"), "second cover");
    TrackTagLoader loader(QFile::encodeName(m_runtime.path()));
    QSignalSpy ready(&loader, &TrackTagLoader::Ready);
    loader.Request(first);
    // The first reading has written its cover, so its result is on its way; the track changes
    // before the event loop delivers it.
    for (int i = 0; i < 6000 && (CoverFolder().isEmpty() || EntriesOf(CoverFolder()).isEmpty());
         ++i)
        QThread::msleep(10);
    ASSERT_FALSE(CoverFolder().isEmpty());
    loader.Request(second);

    ASSERT_TRUE(ready.wait(60000));
    ASSERT_NE(loader.Current(), nullptr);
    EXPECT_EQ(loader.Current()->path, second);
    EXPECT_EQ(loader.Current()->tags.title, QStringLiteral("Second"));
    EXPECT_EQ(ready.count(), 1);
    // Only the second cover is left.
    EXPECT_EQ(EntriesOf(CoverFolder()).size(), 1);
    EXPECT_EQ(ReadAll(loader.Current()->artPath), kPng + "second cover");
}

TEST_F(TrackTagLoaderTest, TheCoversGoWhenTheTrackChangesAndWithTheLoader) {
    const QByteArray first = Tagged(QStringLiteral("First"), "first cover");
    const QByteArray plain(LUMBRA_FIXTURE_DIR "/tone_short.mp3");
    {
        TrackTagLoader loader(QFile::encodeName(m_runtime.path()));
        QSignalSpy ready(&loader, &TrackTagLoader::Ready);
        loader.Request(first);
        ASSERT_TRUE(ready.wait(60000));
        const QString art = loader.Current()->artPath;
        ASSERT_TRUE(QFile::exists(art));
        loader.Request(plain);
        EXPECT_FALSE(QFile::exists(art)); // at once, before the next track's tags
        ASSERT_TRUE(ready.wait(60000));
        EXPECT_TRUE(loader.Current()->artPath.isEmpty());
        loader.Request(first);
        ASSERT_TRUE(ready.wait(60000));
        EXPECT_FALSE(loader.Current()->artPath.isEmpty());
    }
    EXPECT_THAT(EntriesOf(m_runtime.path()), IsEmpty());
}

TEST_F(TrackTagLoaderTest, WithoutARuntimeFolderTheTagsComeWithoutACover) {
    const QByteArray first = Tagged(QStringLiteral("First"), "first cover");
    TrackTagLoader loader{QByteArray()};
    QSignalSpy ready(&loader, &TrackTagLoader::Ready);
    loader.Request(first);
    ASSERT_TRUE(ready.wait(60000));
    EXPECT_EQ(loader.Current()->tags.title, QStringLiteral("First"));
    EXPECT_TRUE(loader.Current()->artPath.isEmpty());
}

TEST(CoverArtFiles, WritesPicturesUpToTheLimitAndNothingOnceClosed) {
    QTemporaryDir runtime;
    CoverArtFiles files(QFile::encodeName(runtime.path()));
    EXPECT_TRUE(files.Write(QByteArray(), QStringLiteral("image/png")).isEmpty());
    EXPECT_TRUE(
        files.Write(QByteArray(16 * 1024 * 1024 + 1, 'x'), QStringLiteral("image/png")).isEmpty());
    const QString largest = files.Write(QByteArray(16 * 1024 * 1024, 'x'), QStringLiteral("x"));
    EXPECT_EQ(QFileInfo(largest).size(), 16 * 1024 * 1024);
    EXPECT_TRUE(largest.endsWith(QStringLiteral(".jpg")));
    files.Remove(largest);
    EXPECT_FALSE(QFile::exists(largest));
    const QString belowLargest =
        files.Write(QByteArray(16 * 1024 * 1024 - 1, 'y'), QStringLiteral("image/png"));
    EXPECT_EQ(ReadAll(belowLargest), QByteArray(16 * 1024 * 1024 - 1, 'y'));
    files.Remove(belowLargest);
    const QString gif = files.Write("GIF89a", QStringLiteral("image/gif"));
    EXPECT_TRUE(gif.endsWith(QStringLiteral(".gif")));
    files.Close();
    EXPECT_FALSE(QFile::exists(gif));
    EXPECT_THAT(EntriesOf(runtime.path()), IsEmpty());
    EXPECT_TRUE(files.Write("GIF89a", QStringLiteral("image/gif")).isEmpty());
    EXPECT_THAT(EntriesOf(runtime.path()), IsEmpty());
}

TEST_F(TrackTagLoaderTest, AReadingThatDoesNotEndDoesNotHoldTheLoadersEnd) {
    // A pipe named as a track, whose writer writes nothing: its reading waits.
    const QByteArray fifo = QFile::encodeName(m_music.filePath(QStringLiteral("pipe.mp3")));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    int writer = -1;
    {
        TrackTagLoader loader(QFile::encodeName(m_runtime.path()));
        loader.Request(fifo);
        // The writer can come once the reading has opened the pipe.
        for (int i = 0; i < 6000 && writer < 0; ++i) {
            writer = open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (writer < 0)
                QThread::msleep(10);
        }
        ASSERT_GE(writer, 0);
    } // returns although the reading still waits
    // The reading ends, for nobody, once the writer goes.
    close(writer);
    EXPECT_THAT(EntriesOf(m_runtime.path()), IsEmpty());
}

// The desktop gets a front cover of up to 16 MiB (16777216 bytes), as it is in the tag; a larger
// one is left out and the tags come without it.
TEST_F(TrackTagLoaderTest, ACoverOfUpTo16MebibytesIsHandedOutAndOneByteMoreIsNot) {
    struct Case {
        const char* name;
        qsizetype size; // of the picture, its PNG signature included
        bool handedOut;
    };
    const Case cases[] = {{"one byte below", 16777215, true},
                          {"at the limit", 16777216, true},
                          {"one byte above", 16777217, false}};
    TrackTagLoader loader(QFile::encodeName(m_runtime.path()));
    QSignalSpy ready(&loader, &TrackTagLoader::Ready);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = Tagged(QString::fromLatin1(c.name), QByteArray(c.size - 8, 'z'));
        loader.Request(path);
        ASSERT_TRUE(ready.wait(60000));
        ASSERT_NE(loader.Current(), nullptr);
        EXPECT_EQ(loader.Current()->tags.title, QString::fromLatin1(c.name));
        if (c.handedOut) {
            EXPECT_EQ(QFileInfo(loader.Current()->artPath).size(), c.size);
        } else {
            EXPECT_TRUE(loader.Current()->artPath.isEmpty());
        }
    }
}
