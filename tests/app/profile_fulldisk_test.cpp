// Saving the profile on a file system that fills up: a small tmpfs of its own (in a private mount
// namespace, so nothing outlives the test), or, where this process may not mount, a file size
// limit that makes the kernel refuse the same writes.
#include "controlids.h"
#include "fullfolder.h"
#include "playerdialog.h"
#include "profile.h"
#include "profile_support.h"
#include "recordingdevice.h"

#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A profile of a few kilobytes, as a user with long folder names and notes by hand has.
std::string ProfileOf(size_t approximateSize, const std::string& playMode) {
    std::string text = "; notes kept by hand\n";
    while (text.size() < approximateSize)
        text += "; " + std::string(70, 'n') + "\n";
    return text + "[Lumbra Section]\nInit Path 1=/music/old\nPlay mode=" + playMode + "\n";
}

// Collects what the program logs while it lives.
class LogCapture {
public:
    LogCapture() {
        s_text.clear();
        m_previous = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QString& Text() const { return s_text; }

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        s_text += message + QLatin1Char('\n');
    }

    static inline QString s_text;
    QtMessageHandler m_previous = nullptr;
};

TEST(ProfileFullDiskTest, AFailedSaveKeepsTheOldFileWholeLogsWhyAndLeavesNoTemporaryFile) {
    struct Case {
        const char* name;
        size_t oldSize; // of the profile on the disk
        size_t freeBytes;
    };
    // A few kilobytes fit the writer's buffers, so the error shows only when they are flushed;
    // a larger file meets it while it is written.
    const Case cases[] = {
        {"no byte free, small profile", 3000, 0},
        {"part of a small profile fits", 6000, 4096},
        {"part of a large profile fits", 60000, 8192},
    };
    FullFolder disk;
    const bool mounted = disk.Mount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = disk.Folder() + QStringLiteral("/lumbra.ini");
        const std::string old = ProfileOf(c.oldSize, "1");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(old.data(), static_cast<qint64>(old.size())),
                      static_cast<qint64>(old.size()));
        }
        if (mounted)
            disk.LeaveFree(c.freeBytes);

        Profile profile(path);
        EXPECT_TRUE(profile.WriteInt(kSection, QStringLiteral("Play mode"), 3));
        EXPECT_TRUE(profile.WriteString(kSection, QStringLiteral("Init Path 1"),
                                        QStringLiteral("/music/a longer folder than before")));
        LogCapture log;
        bool saved = true;
        if (mounted) {
            saved = profile.Save();
        } else {
            const FileSizeLimit limit(c.freeBytes);
            saved = profile.Save();
        }

        EXPECT_FALSE(saved);
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_TRUE(log.Text().contains(mounted ? QStringLiteral("No space left on device")
                                                : QStringLiteral("File too large")))
            << log.Text().toStdString();
        EXPECT_TRUE(log.Text().contains(path)) << log.Text().toStdString();
        QStringList left = QDir(disk.Folder()).entryList(QDir::Files | QDir::Hidden);
        left.removeOne(QStringLiteral("filler"));
        EXPECT_EQ(left, QStringList{QStringLiteral("lumbra.ini")});

        // With room again, the writes still pending reach the file.
        QFile::remove(disk.Folder() + QStringLiteral("/filler"));
        ASSERT_TRUE(profile.Save());
        Profile reread(path);
        EXPECT_EQ(reread.ReadInt(kSection, QStringLiteral("Play mode"), 0), 3);
    }
}

// The exit puts the seven settings and the position in the file with one save. Here the old file
// holds "Play mode=002", which the exit rewrites as "2": the settings alone would fit the size
// limit, with the position they do not. A save of the settings before the position would have
// changed the file; the one save fails whole and leaves the old file byte for byte.
TEST(ProfileFullDiskTest, AnExitThatCannotSaveLeavesTheWholeOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lumbra.ini"));
    const std::string old = "[Lumbra Section]\n"
                            "Init Path 1=\nInit Path 2=\nInit Path 3=\nPath=\n"
                            "windowpos mode=0\nPlay mode=002\nDragAndDropPlay mode=0\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(old.data(), static_cast<qint64>(old.size())),
                  static_cast<qint64>(old.size()));
    }
    RecordingDevice device;
    Profile profile(path);
    CPlayerDialog bar(device, profile);
    bar.resize(300, 30);
    bar.LoadSettings();
    ASSERT_EQ(bar.PlayMode(), 2);
    bar.show();
    bar.move(40, 60);

    LogCapture log;
    {
        const FileSizeLimit limit(old.size());
        bar.OnCommand(IDOK);
    }
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_TRUE(log.Text().contains(QStringLiteral("File too large"))) << log.Text().toStdString();
}

} // namespace
