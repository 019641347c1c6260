// Where the one-player check keeps its lock and its socket, and which folders it trusts: the
// runtime folder or the cache folder only when private to the user in every way, a socket path
// too long for the runtime folder, a recorded socket folder, and what a crashed run left.
#include "singleinstance_support.h"

#include "scopedenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLockFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes folder (and its parents) with the given mode for the last one.
QString MakeFolder(const QString& folder, mode_t mode) {
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(chmod(QFile::encodeName(folder).constData(), mode), 0);
    return folder;
}

// A folder that differs from one private to this user in one thing only.
struct FolderCase {
    const char* name;
    std::function<void(const QString& path)> make;
    bool trusted;
    bool needsRoot = false;
};

std::vector<FolderCase> FolderCases(const QString& scratch) {
    const auto withMode = [](mode_t mode) {
        return [mode](const QString& path) { MakeFolder(path, mode); };
    };
    return {
        {"ours alone", withMode(0700), true},
        {"the group may enter", withMode(0710), false},
        {"the group may write", withMode(0720), false},
        {"others may enter", withMode(0701), false},
        {"others may write", withMode(0702), false},
        {"another user's",
         [](const QString& path) {
             MakeFolder(path, 0700);
             EXPECT_EQ(chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
         },
         false, true},
        {"a link to a folder ours alone",
         [scratch](const QString& path) {
             const QString target = MakeFolder(
                 scratch + QStringLiteral("/target-") + QFileInfo(path).fileName(), 0700);
             EXPECT_EQ(symlink(QFile::encodeName(target).constData(),
                               QFile::encodeName(path).constData()),
                       0);
         },
         false},
        {"a file",
         [](const QString& path) {
             QFile file(path);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ExeOwner);
         },
         false},
    };
}

} // namespace

TEST_F(SingleInstanceTest, ARuntimeFolderTooLongForASocketFallsBackToTheTemporaryFolder) {
    // 140 bytes and more: more than a socket's path may hold.
    const QString runtime =
        MakeFolder(Folder() + QStringLiteral("/") + QString(140, QLatin1Char('r')), 0700);
    const SingleInstance::Place place{runtime, true};
    {
        SingleInstance first(place);
        ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
        QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
        first.StartAccepting();
        EXPECT_EQ(ClaimElsewhere(place, {"/a.mp3"}), SingleInstance::Role::HandedOver);
        ASSERT_TRUE(WaitUntil([&] { return !arrived.isEmpty(); }, kSocketWait));
        EXPECT_EQ(arrived.takeFirst().at(0).value<QList<QByteArray>>(),
                  QList<QByteArray>{"/a.mp3"});
    }
    // Its own socket folder is gone with it.
    EXPECT_FALSE(QFile::exists(runtime + QStringLiteral("/lumbra.socketdir")));
}

TEST_F(SingleInstanceTest, WithNoSocketAnywhereTheLockIsReleasedForLaterStarts) {
    const QString longName = QString(140, QLatin1Char('t'));
    const QString runtime = MakeFolder(Folder() + QStringLiteral("/run/") + longName, 0700);
    const ScopedEnvironment tmp(
        "TMPDIR",
        QFile::encodeName(MakeFolder(Folder() + QStringLiteral("/tmp/") + longName, 0700)));
    const SingleInstance::Place place{runtime, true};
    SingleInstance first(place);
    testing::internal::CaptureStderr();
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("lumbra.app: no socket for later starts; running without the one-player "
                          "check"),
              std::string::npos)
        << errors;
    // A later start runs a bar of its own instead of waiting and losing its paths.
    SingleInstance later(place);
    EXPECT_EQ(later.Claim({"/a.mp3"}), SingleInstance::Role::Primary);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderAFolderAnotherUserMadeFirstIsNotUsed) {
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", QByteArray());
    const ScopedEnvironment cache("XDG_CACHE_HOME",
                                  QFile::encodeName(Folder() + QStringLiteral("/cache")));
    const ScopedEnvironment tmp(
        "TMPDIR", QFile::encodeName(MakeFolder(Folder() + QStringLiteral("/tmp"), 0700)));
    // The folder a player once made for itself under the temporary folder, made first by
    // another user: open to all, and as root also owned by nobody.
    const QString planted =
        MakeFolder(Folder() + QStringLiteral("/tmp/lumbra-") + QString::number(getuid()), 0777);
    if (getuid() == 0) {
        ASSERT_EQ(chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    }

    const SingleInstance::Place place = SingleInstance::DefaultPlace();
    EXPECT_EQ(place.lockFolder, Folder() + QStringLiteral("/cache/lumbra"));
    EXPECT_FALSE(place.socketBesideLock);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(place.lockFolder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700U);

    SingleInstance first(place);
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
    QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
    first.StartAccepting();
    EXPECT_EQ(ClaimElsewhere(place, {"/a.mp3"}), SingleInstance::Role::HandedOver);
    ASSERT_TRUE(WaitUntil([&] { return !arrived.isEmpty(); }, kSocketWait));
    EXPECT_TRUE(QDir(planted).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
}

TEST_F(SingleInstanceTest, ARecordedSocketFolderOthersCanWriteIsNotTrusted) {
    // A player holds the lock; the record names a folder others can write, where a socket
    // listens as if the player's.
    QLockFile held(Folder() + QStringLiteral("/lumbra.lock"));
    ASSERT_TRUE(held.tryLock(0));
    const QString open = MakeFolder(Folder() + QStringLiteral("/open"), 0755);
    QLocalServer impostor;
    ASSERT_TRUE(impostor.listen(open + QStringLiteral("/lumbra.socket")));
    QFile record(Folder() + QStringLiteral("/lumbra.socketdir"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(QFile::encodeName(open));
    record.close();

    SingleInstance later({Folder(), false});
    testing::internal::CaptureStderr();
    EXPECT_EQ(later.Claim({"/a.mp3"}), SingleInstance::Role::Failed);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(impostor.waitForNewConnection(0));
}

// A socket's path holds at most 107 bytes, its NUL making 108: a socket path of 107 bytes is
// beside the lock, one of 108 goes to a folder of its own under the temporary folder.
TEST_F(SingleInstanceTest, ASocketPathOfUpTo107BytesIsBesideTheLock) {
    struct Case {
        const char* name;
        int socketPathBytes;
        bool besideLock;
    };
    const Case cases[] = {
        {"one byte below", 106, true}, {"at the limit", 107, true}, {"one byte above", 108, false}};
    const int base = static_cast<int>(QFile::encodeName(Folder()).size());
    // The folder name, then "/lumbra.socket": 14 bytes.
    if (base + 2 + 14 > 106)
        GTEST_SKIP() << "the temporary folder's path is too long";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString runtime =
            MakeFolder(Folder() + QLatin1Char('/') +
                           QString(c.socketPathBytes - 14 - base - 1, QLatin1Char('r')),
                       0700);
        const QString socketPath = runtime + QStringLiteral("/lumbra.socket");
        ASSERT_EQ(QFile::encodeName(socketPath).size(), c.socketPathBytes);
        SingleInstance first({runtime, true});
        ASSERT_EQ(first.Claim({}), SingleInstance::Role::Primary);
        struct stat info {};
        EXPECT_EQ(lstat(QFile::encodeName(socketPath).constData(), &info) == 0 &&
                      S_ISSOCK(info.st_mode),
                  c.besideLock);
        EXPECT_EQ(QFile::exists(runtime + QStringLiteral("/lumbra.socketdir")), !c.besideLock);
        QSignalSpy arrived(&first, &SingleInstance::PathsArrived);
        first.StartAccepting();
        EXPECT_EQ(ClaimElsewhere({runtime, true}, {"/a.mp3"}), SingleInstance::Role::HandedOver);
    }
}

// The runtime folder holds the lock only when it is private to the user; otherwise the lock goes
// to a folder of the player's own under the cache folder.
TEST_F(SingleInstanceTest, TheRuntimeFolderHoldsTheLockOnlyWhenItIsPrivateInEveryWay) {
    const QString scratch = MakeFolder(Folder() + QStringLiteral("/scratch"), 0700);
    const ScopedEnvironment cache("XDG_CACHE_HOME",
                                  QFile::encodeName(Folder() + QStringLiteral("/cache")));
    int i = 0;
    for (const FolderCase& c : FolderCases(scratch)) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && getuid() != 0)
            continue;
        const QString runtime = Folder() + QStringLiteral("/run") + QString::number(++i);
        c.make(runtime);
        const ScopedEnvironment variable("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const SingleInstance::Place place = SingleInstance::DefaultPlace();
        EXPECT_EQ(place.lockFolder,
                  c.trusted ? runtime : Folder() + QStringLiteral("/cache/lumbra"));
        EXPECT_EQ(place.socketBesideLock, c.trusted);
    }
}

// Without a private runtime folder the lock is in the cache folder's "lumbra", which the player
// makes closed to others; one that is there already is used only while it is the user's alone.
TEST_F(SingleInstanceTest, TheCachesFolderHoldsTheLockOnlyWhenItIsPrivateInEveryWay) {
    const QString scratch = MakeFolder(Folder() + QStringLiteral("/scratch"), 0700);
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", QByteArray());
    int i = 0;
    for (const FolderCase& c : FolderCases(scratch)) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && getuid() != 0)
            continue;
        const QString cache =
            MakeFolder(Folder() + QStringLiteral("/cache") + QString::number(++i), 0700);
        c.make(cache + QStringLiteral("/lumbra"));
        const ScopedEnvironment variable("XDG_CACHE_HOME", QFile::encodeName(cache));
        EXPECT_EQ(SingleInstance::DefaultPlace().lockFolder,
                  c.trusted ? cache + QStringLiteral("/lumbra") : QString());
    }
}

// A player holds the lock and its record names the folder of the socket a later start should
// use. A later start connects there only when the folder is private to the user in every way:
// else someone else could have put the socket there.
TEST_F(SingleInstanceTest, ARecordedSocketFolderIsTrustedOnlyWhenItIsPrivateInEveryWay) {
    const QString scratch = MakeFolder(Folder() + QStringLiteral("/scratch"), 0700);
    struct Setup {
        const FolderCase* c;
        QString lockFolder;
        std::unique_ptr<QLockFile> held;
        std::unique_ptr<QLocalServer> listener;
        SingleInstance::Role role = SingleInstance::Role::Primary;
        int connections = 0;
    };
    const std::vector<FolderCase> cases = FolderCases(scratch);
    std::vector<Setup> setups;
    int i = 0;
    for (const FolderCase& c : cases) {
        if (c.needsRoot && getuid() != 0)
            continue;
        Setup setup;
        setup.c = &c;
        setup.lockFolder =
            MakeFolder(Folder() + QStringLiteral("/lock") + QString::number(++i), 0700);
        setup.held = std::make_unique<QLockFile>(setup.lockFolder + QStringLiteral("/lumbra.lock"));
        EXPECT_TRUE(setup.held->tryLock(0));
        const QString socketFolder = Folder() + QStringLiteral("/sockets") + QString::number(i);
        c.make(socketFolder);
        // Made through the folder's real path, as whoever planted it could.
        const QString real = QFileInfo(socketFolder).canonicalFilePath();
        if (QFileInfo(real).isDir()) {
            setup.listener = std::make_unique<QLocalServer>();
            EXPECT_TRUE(setup.listener->listen(real + QStringLiteral("/lumbra.socket")));
        }
        QFile record(setup.lockFolder + QStringLiteral("/lumbra.socketdir"));
        EXPECT_TRUE(record.open(QIODevice::WriteOnly));
        record.write(QFile::encodeName(socketFolder));
        setups.push_back(std::move(setup));
    }
    // The later starts all at once: each gives up only after its claim's few seconds.
    for (Setup& setup : setups) {
        if (setup.listener) {
            QObject::connect(setup.listener.get(), &QLocalServer::newConnection, [&setup] {
                while (QLocalSocket* socket = setup.listener->nextPendingConnection()) {
                    ++setup.connections;
                    socket->write("\x01"); // as the player answers
                    socket->flush();
                }
            });
        }
    }
    testing::internal::CaptureStderr();
    RunAside([&] {
        std::vector<std::thread> laters;
        for (Setup& setup : setups)
            laters.emplace_back([&setup] {
                SingleInstance later({setup.lockFolder, false});
                setup.role = later.Claim({"/a.mp3"});
            });
        for (std::thread& later : laters)
            later.join();
    });
    testing::internal::GetCapturedStderr();
    for (const Setup& setup : setups) {
        SCOPED_TRACE(setup.c->name);
        EXPECT_EQ(setup.role, setup.c->trusted ? SingleInstance::Role::HandedOver
                                               : SingleInstance::Role::Failed);
        EXPECT_EQ(setup.connections > 0, setup.c->trusted);
    }
}

// The lock is free and the record names a socket folder, as a crashed run leaves them: the next
// start removes that folder only when it is private to the user in every way.
TEST_F(SingleInstanceTest, ACrashedRunsSocketFolderIsRemovedOnlyWhenItIsPrivateInEveryWay) {
    const QString scratch = MakeFolder(Folder() + QStringLiteral("/scratch"), 0700);
    int i = 0;
    for (const FolderCase& c : FolderCases(scratch)) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && getuid() != 0)
            continue;
        const QString lockFolder =
            MakeFolder(Folder() + QStringLiteral("/lock") + QString::number(++i), 0700);
        const QString socketFolder = Folder() + QStringLiteral("/sockets") + QString::number(i);
        c.make(socketFolder);
        const QString left =
            QFileInfo(socketFolder).canonicalFilePath() + QStringLiteral("/lumbra.socket");
        if (QFileInfo(socketFolder).isDir()) {
            QFile file(left);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        {
            QFile record(lockFolder + QStringLiteral("/lumbra.socketdir"));
            ASSERT_TRUE(record.open(QIODevice::WriteOnly));
            record.write(QFile::encodeName(socketFolder));
        }
        SingleInstance next({lockFolder, true});
        ASSERT_EQ(next.Claim({}), SingleInstance::Role::Primary);
        struct stat info {};
        EXPECT_EQ(lstat(QFile::encodeName(socketFolder).constData(), &info) == 0, !c.trusted);
        if (!c.trusted && QFileInfo(socketFolder).isDir()) {
            EXPECT_TRUE(QFile::exists(left));
        }
    }
}
