#pragma once

// A file system that fills up, for the tests of what the player writes: a small tmpfs of its own
// (in a private mount namespace, so nothing outlives the test), or, where this process may not
// mount, a file size limit that makes the kernel refuse the same writes.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

// A folder on a file system with only `freeBytes` left for new data.
class FullFolder {
public:
    // Mounts a tmpfs of its own; false where this process may not (not root).
    bool Mount() {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return false;
        if (::mount("tmpfs", Path().constData(), "tmpfs", 0, "size=256k,mode=0755") != 0)
            return false;
        m_mounted = true;
        return true;
    }

    ~FullFolder() {
        if (m_mounted)
            ::umount2(Path().constData(), MNT_DETACH);
    }

    QString Folder() const { return m_dir.path(); }

    // Fills the file system, then gives back about freeBytes of it.
    void LeaveFree(size_t freeBytes) {
        const QByteArray filler = Path() + "/filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        const std::string block(4096, 'f');
        off_t size = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.data(), block.size());
            if (n <= 0)
                break;
            size += n;
        }
        EXPECT_EQ(errno, ENOSPC);
        ASSERT_EQ(::ftruncate(fd, size - static_cast<off_t>(freeBytes)), 0);
        ::close(fd);
    }

private:
    QByteArray Path() const { return QFile::encodeName(m_dir.path()); }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// Where no file system can be mounted: the kernel refuses writes past a size limit instead, as
// it refuses writes on a full disk. Only while Save runs.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};
