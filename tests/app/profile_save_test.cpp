// Saving the settings file: what another run wrote meanwhile is kept, the folder is made and the
// file's permissions kept, and a save that cannot replace the file (read-only, another user's,
// the write bit that applies unset) leaves it as it was and keeps the writes pending.
#include "profile.h"
#include "profile_support.h"
#include "utf8text.h"

#include <ostream>
#include <string>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST_F(ProfileTest, SaveKeepsWhatAnotherRunWroteMeanwhile) {
    const QString path = PathOf("lumbra.ini");
    WriteBytes(path, "[Lumbra Section]\nPlay mode=1\n");
    Profile profile(path);
    EXPECT_EQ(profile.ReadInt(kSection, Utf8("Play mode"), 0), 1);
    WriteBytes(path, "[Lumbra Section]\nPlay mode=1\nPath=/other run\n[Extra]\nk=v\n");
    EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 2));
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\nPlay mode=2\nPath=/other run\n[Extra]\nk=v\n");
}

TEST_F(ProfileTest, SaveCreatesTheFolderAndKeepsPermissions) {
    const QString path = PathOf("config/deeper/lumbra.ini");
    {
        Profile profile(path);
        EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 1));
        ASSERT_TRUE(profile.Save());
    }
    EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\nPlay mode=1\n");

    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    Profile profile(path);
    EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 2));
    ASSERT_TRUE(profile.Save());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// What keeps the new file from being written. The permission bits hold for root as well.
enum class Block { ReadOnlyFile, ReadOnlyFolder, ParentIsAFile, AnotherUsersFile };

class ProfileWriteFailureTest : public testing::TestWithParam<Block> {};

TEST_P(ProfileWriteFailureTest, LeavesTheOldFileAndReturnsFalse) {
    const std::string original = "; mine\n[Lumbra Section]\nPlay mode=1\n";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("cfg"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString oldFile = folder + QStringLiteral("/lumbra.ini");
    WriteBytes(oldFile, original);
    QString path = oldFile;
    switch (GetParam()) {
    case Block::ReadOnlyFile:
        ASSERT_EQ(::chmod(QFile::encodeName(oldFile).constData(), 0444), 0);
        break;
    case Block::ReadOnlyFolder:
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        break;
    case Block::ParentIsAFile:
        path = oldFile + QStringLiteral("/nested.ini"); // its "folder" is the old file
        break;
    case Block::AnotherUsersFile:
        // Writable by its owner only (nobody's), not by this process, root or not.
        if (::chown(QFile::encodeName(oldFile).constData(), 65534, 65534) != 0)
            GTEST_SKIP() << "only root can give the file to another user";
        break;
    }
    const auto unlock = qScopeGuard([&] {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(oldFile).constData(), 0644);
    });
    Profile profile(path);
    EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 3));
    EXPECT_FALSE(profile.Save());
    EXPECT_EQ(ReadBytes(oldFile), original);
    EXPECT_EQ(profile.ReadInt(kSection, Utf8("Play mode"), 0), 3); // still in memory
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(left, QStringList{QStringLiteral("lumbra.ini")}); // no temporary file left behind
}

INSTANTIATE_TEST_SUITE_P(Blocks, ProfileWriteFailureTest,
                         testing::Values(Block::ReadOnlyFile, Block::ReadOnlyFolder,
                                         Block::ParentIsAFile, Block::AnotherUsersFile));

TEST_F(ProfileTest, WritesStayPendingUntilASaveSucceeds) {
    const QString blocker = PathOf("cfg");
    WriteBytes(blocker, "not a folder");
    const QString path = blocker + QStringLiteral("/lumbra.ini");
    Profile profile(path);
    EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 2));
    EXPECT_FALSE(profile.Save());
    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(path), "[Lumbra Section]\nPlay mode=2\n");
}

// Whose write bit counts: the owner's for the process's own file, the group's for a file of its
// group, the others' for any other. Each case has the bit that counts the other way round from
// the bits that do not, so that reading the wrong one gives the wrong answer. They hold for root
// too, which passes every access() check.
struct WriteBitCase {
    const char* name;
    bool mine;    // owned by the process's user, else by nobody (65534)
    bool myGroup; // of the process's group, else of nogroup (65534)
    mode_t mode;
    bool replaced;
};

void PrintTo(const WriteBitCase& c, std::ostream* out) {
    *out << c.name;
}

class ProfileWriteBitTest : public testing::TestWithParam<WriteBitCase> {};

TEST_P(ProfileWriteBitTest, OnlyTheBitThatAppliesDecides) {
    const WriteBitCase& c = GetParam();
    QTemporaryDir dir;
    // A folder everyone may write in, whichever bit is read: only the file's bits decide.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString path = dir.filePath(QStringLiteral("lumbra.ini"));
    const std::string original = "[Lumbra Section]\nPlay mode=1\n";
    WriteBytes(path, original);
    const QByteArray name = QFile::encodeName(path);
    const uid_t owner = c.mine ? ::geteuid() : 65534;
    const gid_t group = c.myGroup ? ::getegid() : 65534;
    if (::chown(name.constData(), owner, group) != 0)
        GTEST_SKIP() << "only root can give the file to another user";
    ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
    Profile profile(path);
    EXPECT_TRUE(profile.WriteInt(kSection, Utf8("Play mode"), 2));
    EXPECT_EQ(profile.Save(), c.replaced);
    EXPECT_EQ(ReadBytes(path), c.replaced ? "[Lumbra Section]\nPlay mode=2\n" : original);
}

INSTANTIATE_TEST_SUITE_P(
    Bits, ProfileWriteBitTest,
    testing::Values(WriteBitCase{"MineWithoutTheOwnersBit", true, true, 0466, false},
                    WriteBitCase{"MineWithTheOwnersBitOnly", true, true, 0644, true},
                    WriteBitCase{"MyGroupsWithoutTheGroupsBit", false, true, 0646, false},
                    WriteBitCase{"MyGroupsWithTheGroupsBitOnly", false, true, 0464, true},
                    WriteBitCase{"OthersWithoutTheOthersBit", false, false, 0664, false},
                    WriteBitCase{"OthersWithTheOthersBitOnly", false, false, 0446, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
