// What a killed player leaves is removed at the next start, and nothing else: each case below
// differs from a dead player's leftover in one thing only (its process, its owner, its type,
// its mode or its name) and must stay.
#include "deadleftovers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The pid of a process that has ended.
QString EndedPid() {
    // The pid is real and was in use moments ago, unlike a made-up number. It must be read between
    // the start and the end, because QProcess reports 0 once the process has finished.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    EXPECT_TRUE(ended.waitForStarted());
    const qint64 pid = ended.processId();
    EXPECT_TRUE(ended.waitForFinished());
    return QString::number(pid);
}

// Uses lstat so that a symbolic link counts as itself: a link that stays is seen even if its
// target is gone, and a removed link is not mistaken for what it led to.
bool Exists(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// NewOnly makes the open fail when the name is taken, so two rows of a table with the same name
// show up as a failure instead of sharing one file. A failed ASSERT leaves just this helper; the
// caller carries on.
void MakeFile(const QString& path, const QByteArray& content = "x") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) << path.toStdString();
    file.write(content);
}

void MakeFolder(const QString& path, mode_t mode) {
    ASSERT_TRUE(QDir().mkdir(path)) << path.toStdString();
    // Set separately because the umask does not apply to chmod, so the folder has exactly this
    // mode whatever the environment.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

void GiveToAnotherUser(const QString& path) {
    // Changing the owner needs root, so rows that call this set needsRoot. As lchown does not
    // follow links, a link passed here would itself change hands.
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0);
}

void Link(const QString& target, const QString& path) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()),
              0);
}

// One row of a table: make gets the full path and creates the entry, and removed says whether the
// clean-up is expected to take it away.
struct Leftover {
    QString name;
    bool removed;
    std::function<void(const QString& path)> make;
    bool needsRoot = false; // giving a file to another user
};

class DeadLeftoversTest : public testing::Test {
protected:
    DeadLeftoversTest() {
        // A living process other than the test itself, so that a pid in use can be told apart from
        // the test's own. It has to outlast the clean-up; the destructor ends it early.
        m_running.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        EXPECT_TRUE(m_running.waitForStarted());
    }
    ~DeadLeftoversTest() override {
        m_running.kill();
        m_running.waitForFinished();
    }

    // Makes each leftover in folder, lets clean run, and checks what is left.
    void Check(const QString& folder, const std::vector<Leftover>& leftovers,
               const std::function<void()>& clean) {
        // Rows that were skipped must not be checked: an entry that was not made does not exist,
        // which would look like a wrong removal where removed is false. The pointers refer to the
        // caller's vector, which outlives this call.
        std::vector<const Leftover*> made;
        for (const Leftover& leftover : leftovers) {
            if (leftover.needsRoot && ::geteuid() != 0)
                continue;
            leftover.make(folder + QLatin1Char('/') + leftover.name);
            made.push_back(&leftover);
        }
        // Runs once with all the made entries side by side, so a removal that spills over to a
        // neighbouring name is caught as well.
        clean();
        for (const Leftover* leftover : made)
            EXPECT_EQ(Exists(folder + QLatin1Char('/') + leftover->name), !leftover->removed)
                << leftover->name.toStdString();
    }

    // Initialised before the constructor's body runs, so this process has already ended when the
    // sleeping one is started.
    const QString m_dead = EndedPid();
    QProcess m_running;
    QString Running() const { return QString::number(m_running.processId()); }
    QString Own() const { return QString::number(::getpid()); }
    QTemporaryDir m_dir;
};

// A covers' folder as the player makes it, holding cover files.
void CoverFolder(const QString& path) {
    MakeFolder(path, 0700);
    MakeFile(path + QStringLiteral("/cover-1.png"));
    MakeFile(path + QStringLiteral("/cover-12.jpg"));
}

} // namespace

TEST_F(DeadLeftoversTest, OnlyTheCoverFoldersOfEndedPlayersOfThisUserGo) {
    const QString runtime = m_dir.path();
    const QString elsewhere = runtime + QStringLiteral("/elsewhere");
    MakeFolder(elsewhere, 0700);
    // A complete leftover of an ended player, but one level too deep. It would vanish if the
    // clean-up descended into other folders or followed the link made below.
    CoverFolder(elsewhere + QStringLiteral("/lumbra-cover-") + m_dead + QStringLiteral("-aB3dE9"));
    // With a dead pid of 4711 the first row is named lumbra-cover-4711-aB3dE9. The last rows bend
    // that pattern: five or seven characters at the end instead of six, a dot among them, a zero
    // before the pid, or another prefix.
    const QString d = QStringLiteral("lumbra-cover-") + m_dead;
    const std::vector<Leftover> leftovers{
        {d + QStringLiteral("-aB3dE9"), true, CoverFolder},
        {d + QStringLiteral("-empty0"), true, [](const QString& p) { MakeFolder(p, 0700); }},
        {QStringLiteral("lumbra-cover-") + Running() + QStringLiteral("-aB3dE9"), false,
         CoverFolder},
        {QStringLiteral("lumbra-cover-") + Own() + QStringLiteral("-aB3dE9"), false, CoverFolder},
        {d + QStringLiteral("-other1"), false,
         [](const QString& p) {
             // Just the folder changes hands; the covers in it still belong to the test's user.
             CoverFolder(p);
             GiveToAnotherUser(p);
         },
         true},
        {d + QStringLiteral("-open01"), false,
         [](const QString& p) {
             CoverFolder(p);
             ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0755), 0);
         }},
        {d + QStringLiteral("-link01"), false,
         [&](const QString& p) {
             Link(elsewhere + QStringLiteral("/lumbra-cover-") + m_dead + QStringLiteral("-aB3dE9"),
                  p);
         }},
        {d + QStringLiteral("-file01"), false,
         [](const QString& p) {
             // Closed to other users like a real covers' folder, so that the row tests the type
             // and not an open mode.
             MakeFile(p);
             ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0600), 0);
         }},
        {d + QStringLiteral("-mixed1"), false,
         [](const QString& p) {
             // One file that is not a cover must save the whole folder, its covers included.
             CoverFolder(p);
             MakeFile(p + QStringLiteral("/notes.txt"));
         }},
        {d + QStringLiteral("-lnkin1"), false,
         [&](const QString& p) {
             MakeFolder(p, 0700);
             Link(elsewhere + QStringLiteral("/kept"), p + QStringLiteral("/cover-1.png"));
         }},
        {d + QStringLiteral("-subdr1"), false,
         [](const QString& p) {
             // Here a folder bears a cover's name, so a check of names alone would not be enough.
             CoverFolder(p);
             MakeFolder(p + QStringLiteral("/cover-3.png"), 0700);
         }},
        {d + QStringLiteral("-othcv1"), false,
         [](const QString& p) {
             // The folder and its second cover stay the user's own; a single cover of another
             // owner is enough to keep everything.
             CoverFolder(p);
             GiveToAnotherUser(p + QStringLiteral("/cover-1.png"));
         },
         true},
        // Names that are not the player's.
        {QStringLiteral("lumbra-cover-aB3dE9"), false, CoverFolder},
        {d + QStringLiteral("-aB3dE"), false, CoverFolder},
        {d + QStringLiteral("-aB3dE90"), false, CoverFolder},
        {d + QStringLiteral("-aB3.E9"), false, CoverFolder},
        {QStringLiteral("lumbra-cover-0") + m_dead + QStringLiteral("-aB3dE9"), false, CoverFolder},
        {QStringLiteral("xlumbra-cover-") + m_dead + QStringLiteral("-aB3dE9"), false, CoverFolder},
        {QStringLiteral("other-cover-") + m_dead + QStringLiteral("-aB3dE9"), false, CoverFolder},
    };
    // Building the table creates no entries, as the make functions run inside Check. The file is
    // therefore in place before any link to it is made.
    MakeFile(elsewhere + QStringLiteral("/kept"));
    Check(runtime, leftovers,
          [&] { deadleftovers::RemoveCoverFolders(QFile::encodeName(runtime)); });
    // What the link and the folder holding a link led to is untouched.
    EXPECT_TRUE(Exists(elsewhere + QStringLiteral("/lumbra-cover-") + m_dead +
                       QStringLiteral("-aB3dE9/cover-1.png")));
    EXPECT_TRUE(Exists(elsewhere + QStringLiteral("/kept")));
    // Check looks at the folder alone. This shows that its covers were not deleted one by one
    // before the foreign file was met.
    EXPECT_TRUE(Exists(runtime + QLatin1Char('/') + d + QStringLiteral("-mixed1/cover-1.png")));
}

TEST_F(DeadLeftoversTest, OnlyTheTemporaryFilesOfEndedPlayersSavesGo) {
    const QString config = m_dir.path();
    // The profile lies beside its temporary files, and its content is compared at the end to show
    // that the clean-up left it as it was.
    MakeFile(config + QStringLiteral("/lumbra.ini"), "[Lumbra Section]\n");
    const QString elsewhere = config + QStringLiteral("/elsewhere");
    MakeFolder(elsewhere, 0700);
    MakeFile(elsewhere + QStringLiteral("/kept"));
    // With a dead pid of 4711 the first row is .lumbra.ini.4711.0.tmp. Among the names that must
    // stay, .lumbraXini. would match if the dots of the profile's name were taken as wildcards in
    // a pattern.
    const QString d = QStringLiteral(".lumbra.ini.") + m_dead;
    const auto file = [](const QString& p) { MakeFile(p); };
    const std::vector<Leftover> leftovers{
        {d + QStringLiteral(".0.tmp"), true, file},
        {d + QStringLiteral(".17.tmp"), true, file},
        {QStringLiteral(".lumbra.ini.") + Running() + QStringLiteral(".0.tmp"), false, file},
        {QStringLiteral(".lumbra.ini.") + Own() + QStringLiteral(".0.tmp"), false, file},
        {d + QStringLiteral(".1.tmp"), false,
         [](const QString& p) {
             MakeFile(p);
             GiveToAnotherUser(p);
         },
         true},
        {d + QStringLiteral(".2.tmp"), false,
         [&](const QString& p) { Link(elsewhere + QStringLiteral("/kept"), p); }},
        {d + QStringLiteral(".3.tmp"), false,
         [](const QString& p) {
             // A folder with a temporary file's name and something in it must stay, though its
             // name and owner fit.
             MakeFolder(p, 0700);
             MakeFile(p + QStringLiteral("/inside"));
         }},
        // Names that are not the player's.
        {QStringLiteral(".lumbra.ini.tmp"), false, file},
        {QStringLiteral("lumbra.ini.") + m_dead + QStringLiteral(".0.tmp"), false, file},
        {QStringLiteral(".other.ini.") + m_dead + QStringLiteral(".0.tmp"), false, file},
        {QStringLiteral(".lumbraXini.") + m_dead + QStringLiteral(".0.tmp"), false, file},
        {d + QStringLiteral(".0.tmp.bak"), false, file},
        {d + QStringLiteral(".x.tmp"), false, file},
        {d + QStringLiteral(".0.tmpx"), false, file},
    };
    // The clean-up is given the profile's path, not the folder, so both the place to search and
    // the start of the names have to come from that path.
    Check(config, leftovers,
          [&] { deadleftovers::RemoveProfileTemporaries(config + QStringLiteral("/lumbra.ini")); });
    EXPECT_TRUE(Exists(elsewhere + QStringLiteral("/kept")));
    QFile profile(config + QStringLiteral("/lumbra.ini"));
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    EXPECT_EQ(profile.readAll(), QByteArray("[Lumbra Section]\n"));
}

TEST_F(DeadLeftoversTest, AProfileThatIsALinkHasItsTemporaryFilesBesideWhatItLinksTo) {
    const QString real = m_dir.path() + QStringLiteral("/real");
    const QString config = m_dir.path() + QStringLiteral("/config");
    MakeFolder(real, 0700);
    MakeFolder(config, 0700);
    MakeFile(real + QStringLiteral("/actual.ini"));
    // The two names differ on purpose: the expected leftover is .actual.ini.<pid>.0.tmp in real. A
    // clean-up that did not resolve the link would look in config for names starting with
    // .lumbra.ini. and leave it behind, failing the row.
    Link(real + QStringLiteral("/actual.ini"), config + QStringLiteral("/lumbra.ini"));
    Check(real,
          {{QStringLiteral(".actual.ini.") + m_dead + QStringLiteral(".0.tmp"), true,
            [](const QString& p) { MakeFile(p); }}},
          [&] { deadleftovers::RemoveProfileTemporaries(config + QStringLiteral("/lumbra.ini")); });
}
