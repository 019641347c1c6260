// Files at the settings file's path that are no settings file the player reads: garbage, a
// folder, one over the largest size read, a FIFO. They are read as the defaults, and what is no
// settings file is never replaced.
#include "profile.h"
#include "profile_support.h"
#include "utf8text.h"

#include <random>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST_F(ProfileTest, GarbageFilesDoNotBreakTheReaderOrTheWriter) {
    std::mt19937 random(20240611u);
    std::string noise(64 * 1024, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random() & 0xFF);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"random bytes", noise},
        {"NUL bytes", std::string("\0\0[Lumbra Section]\nPlay mode=3\n\0", 32)},
        {"unclosed section", "[Lumbra Section\nPlay mode=3\n"},
        {"brackets and equals", "[[[[\n]]]]\n=====\n=x\n[]\n[=]\n"},
        {"invalid UTF-8", "[Lumbra Section]\nPath=\xFF\xFE\xC0\n"},
        {"one long line", std::string(1024 * 1024, 'a')},
        {"lone CRs", "[Lumbra Section]\rPlay mode=1\r[Other]\rk=v\r"},
        {"BOM only", "\xEF\xBB\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf("garbage.ini");
        WriteBytes(path, c.bytes);
        Profile profile(path);
        static_cast<void>(profile.ReadString(kSection, Utf8("Path"), QString()));
        static_cast<void>(profile.ReadInt(kSection, Utf8("Play mode"), 0));
        EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 2));
        EXPECT_TRUE(profile.WriteString(kSection, Utf8("Path"), Utf8("/music")));
        ASSERT_TRUE(profile.Save());
        Profile reread(path);
        EXPECT_EQ(reread.ReadInt(kSection, Utf8("Play mode"), 0), 2);
        EXPECT_EQ(reread.ReadString(kSection, Utf8("Path"), QString()), Utf8("/music"));
    }
}

TEST_F(ProfileTest, WhatIsNoProfileFileIsReadAsDefaultsAndNotReplaced) {
    struct Case {
        const char* name;
        bool folder;
    };
    const Case cases[] = {{"a folder", true}, {"a file over the size limit", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lumbra.ini"));
        std::string big;
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            big = "[Lumbra Section]\nPlay mode=3\n" + std::string(5 * 1024 * 1024, ';');
            WriteBytes(path, big);
        }
        Profile profile(path);
        EXPECT_EQ(profile.ReadInt(kSection, Utf8("Play mode"), 0), 0);
        EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 1));
        EXPECT_FALSE(profile.Save());
        if (c.folder)
            EXPECT_TRUE(QFileInfo(path).isDir());
        else
            EXPECT_EQ(ReadBytes(path), big);
    }
}

// The largest file read is 4 MiB (4194304 bytes), to the byte: one byte more and the file is
// taken as no profile, read as the defaults and never replaced.
TEST_F(ProfileTest, TheLargestFileReadIsFourMebibytes) {
    const std::string head = "[Lumbra Section]\nPlay mode=3\n;";
    struct Case {
        std::size_t size;
        bool read;
    };
    for (const Case c : {Case{4194303, true}, Case{4194304, true}, Case{4194305, false}}) {
        SCOPED_TRACE(c.size);
        const QString path = PathOf("sized.ini");
        const std::string bytes = head + std::string(c.size - head.size() - 1, 'x') + "\n";
        ASSERT_EQ(bytes.size(), c.size);
        WriteBytes(path, bytes);
        Profile profile(path);
        EXPECT_EQ(profile.ReadInt(kSection, Utf8("Play mode"), 0), c.read ? 3 : 0);
        EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 1));
        EXPECT_EQ(profile.Save(), c.read);
        if (c.read)
            EXPECT_EQ(Profile(path).ReadInt(kSection, Utf8("Play mode"), 0), 1);
        else
            EXPECT_EQ(ReadBytes(path), bytes);
    }
}

// A FIFO at the profile's path, with a writer that has written a profile into it: it is no
// regular file, so nothing is read from it (with no writer the read would block), and it is not
// replaced.
TEST_F(ProfileTest, AFifoAtThePathIsNoProfileFile) {
    const QString fifo = PathOf("fifo.ini");
    const QByteArray name = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(name.constData(), 0644), 0);
    const int writer = ::open(name.constData(), O_RDWR | O_NONBLOCK); // opens without a reader
    ASSERT_GE(writer, 0);
    const auto closeWriter = qScopeGuard([writer] { ::close(writer); });
    const std::string written = "[Lumbra Section]\nPlay mode=3\n";
    ASSERT_EQ(::write(writer, written.data(), written.size()),
              static_cast<ssize_t>(written.size()));
    Profile profile(fifo);
    EXPECT_EQ(profile.ReadInt(kSection, Utf8("Play mode"), 0), 0);
    EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 1));
    EXPECT_FALSE(profile.Save());
    struct stat status {};
    ASSERT_EQ(::stat(name.constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

} // namespace
