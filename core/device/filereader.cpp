// Threads: see filereader.h. ReadAhead() is the reading thread; the rest runs on the owner's.
#include "filereader.h"

#include "mcierror.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <pthread.h>

namespace {

constexpr std::size_t kBlock = 32 * 1024; // one read of the thread
constexpr off_t kAhead = 256 * 1024;      // read this far ahead of the position
// The thread reads again once less than this is ahead, and then up to kAhead: a few wake-ups a
// minute for a file played at its pace, not one for each read of the decoder.
constexpr off_t kRefillBelow = kAhead / 2;
constexpr off_t kTail = 128;         // an ID3v1 tag, which the decoder looks for at its open
constexpr off_t kBehind = 64 * 1024; // keep this much behind it, for a step back
constexpr int kOpenPending = -1;
// The most the window holds: what is kept behind before a read drops it, what is read ahead,
// and the last block read past that. Reserved at the open, so that the window never grows by
// doubling (a 512 KB buffer copied from a 256 KB one at the peak of a play).
constexpr off_t kWindowMost = 2 * kBehind + kAhead + 2 * static_cast<off_t>(kBlock);

// Opens without blocking (a FIFO has no writer) and keeps the descriptor only for a regular
// file, so that no path can hang or reach a device node.
int OpenRegularFile(const std::string& path, off_t* size, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = "not a regular file";
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    *size = info.st_size;
    return fd;
}

off_t CurrentSize(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_size : -1;
}

} // namespace

// mutex guards everything below it.
struct FileReader::Shared {
    std::mutex mutex;
    std::condition_variable changed; // either side moved: data came, or room was made
    bool quit = false;
    int openError = kOpenPending;
    std::string openReason;
    off_t openedSize = 0;
    off_t lastSize = -1;     // seen after the end was read
    bool sizeCheck = false;  // the size is to be looked at again
    bool endChecked = false; // it was, once the decoder was near the end
    std::vector<char> window;
    off_t windowStart = 0;
    off_t position = 0;     // within [windowStart, WindowEnd()], or within the tail once it is read
    std::vector<char> tail; // the file's last kTail bytes, read apart from the window
    off_t tailStart = 0;
    // What the thread reads into, outside the lock; the thread's alone. Kept here rather than on
    // the thread's stack, which the leak checker of the sanitized builds does not always see
    // while the thread waits and the reader that started it has gone.
    std::vector<char> block;
    std::uint64_t generation = 0; // moved by a seek out of the window
    bool end = false;
    bool failed = false;
    bool reading = false;
    Clock::time_point readingSince;

    off_t WindowEnd() const { return windowStart + static_cast<off_t>(window.size()); }
    bool InWindow(off_t at) const { return at >= windowStart && at <= WindowEnd(); }
    bool InTail(off_t at) const { return !tail.empty() && at >= tailStart && at <= openedSize; }
    bool filling = true; // reading up to kAhead, since less than kRefillBelow was ahead
    bool WantsBlock() const {
        return InWindow(position) && !end && !failed &&
               WindowEnd() - position < (filling ? kAhead : kRefillBelow);
    }
};

FileReader::FileReader(const std::string& path) : m_shared(std::make_shared<Shared>()) {
    m_shared->reading = true;
    m_shared->readingSince = Clock::now();
    std::thread([shared = m_shared, path] {
        pthread_setname_np(pthread_self(), "lumbra-read"); // for tools that list threads
        ReadAhead(shared, path);
    }).detach();
}

FileReader::~FileReader() {
    {
        std::lock_guard guard(m_shared->mutex);
        m_shared->quit = true;
    }
    m_shared->changed.notify_all();
}

// The reading thread. It holds the shared state, so it may outlive its FileReader.
void FileReader::ReadAhead(const std::shared_ptr<Shared>& shared, const std::string& path) {
    Shared& s = *shared;
    off_t size = 0;
    std::string reason;
    const int fd = OpenRegularFile(path, &size, &reason);
    std::unique_lock lock(s.mutex);
    s.reading = false;
    if (fd < 0) {
        s.openError = mcierror::kFileNotFound;
        s.openReason = reason;
        s.changed.notify_all();
        return;
    }
    s.openError = mcierror::kNone;
    s.openedSize = size;
    s.window.reserve(static_cast<std::size_t>(std::min(size, kWindowMost)));
    s.changed.notify_all();
    // The decoder's open looks at the end of the file, then reads from the start: the end is
    // read first and kept apart, so that the window need not move there and back.
    if (size > kTail) {
        std::vector<char> tail(kTail);
        s.reading = true;
        s.readingSince = Clock::now();
        lock.unlock();
        const ssize_t got = ::pread(fd, tail.data(), tail.size(), size - kTail);
        lock.lock();
        s.reading = false;
        if (got == kTail) {
            s.tail = std::move(tail);
            s.tailStart = size - kTail;
        }
        s.changed.notify_all();
    }
    std::vector<char>& block = s.block;
    block.resize(kBlock);
    while (true) {
        s.changed.wait(lock, [&s] { return s.quit || s.sizeCheck || s.WantsBlock(); });
        if (s.quit)
            break;
        s.reading = true;
        s.readingSince = Clock::now();
        if (s.sizeCheck) {
            s.sizeCheck = false;
            lock.unlock();
            const off_t seen = CurrentSize(fd);
            lock.lock();
            s.reading = false;
            s.lastSize = seen;
            s.endChecked = s.end;
            s.changed.notify_all();
            continue;
        }
        s.filling = true;
        const off_t at = s.WindowEnd();
        const std::uint64_t generation = s.generation;
        lock.unlock();
        const ssize_t got = ::pread(fd, block.data(), block.size(), at);
        const int readError = errno;
        const off_t seen = got == 0 ? CurrentSize(fd) : -1;
        lock.lock();
        s.reading = false;
        if (generation != s.generation)
            continue; // a seek moved the window meanwhile
        if (got > 0) {
            s.window.insert(s.window.end(), block.begin(), block.begin() + got);
            if (s.WindowEnd() - s.position >= kAhead)
                s.filling = false;
        } else if (got == 0) {
            s.end = true;
            s.lastSize = seen;
        } else if (readError != EINTR) {
            s.failed = true;
        }
        s.changed.notify_all();
    }
    lock.unlock();
    ::close(fd);
}

int FileReader::WaitOpen(Clock::time_point deadline, std::string* error) {
    std::unique_lock lock(m_shared->mutex);
    Shared& s = *m_shared;
    s.changed.wait_until(lock, deadline, [&s] { return s.openError != kOpenPending; });
    if (s.openError == kOpenPending) {
        *error = "the file system did not answer in time";
        return mcierror::kDeviceNotReady;
    }
    *error = s.openReason;
    return s.openError;
}

off_t FileReader::OpenedSize() const {
    std::lock_guard guard(m_shared->mutex);
    return m_shared->openedSize;
}

ssize_t FileReader::Read(void* buffer, std::size_t size, Clock::time_point deadline) {
    std::unique_lock lock(m_shared->mutex);
    Shared& s = *m_shared;
    s.changed.wait_until(lock, deadline, [&s] {
        return !s.InWindow(s.position) || s.position < s.WindowEnd() || s.end || s.failed;
    });
    if (!s.InWindow(s.position)) { // in the tail (see Seek)
        const auto count = static_cast<std::size_t>(
            std::min<off_t>(static_cast<off_t>(size), s.openedSize - s.position));
        std::memcpy(buffer, s.tail.data() + (s.position - s.tailStart), count);
        s.position += static_cast<off_t>(count);
        return static_cast<ssize_t>(count);
    }
    if (s.position < s.WindowEnd()) {
        const auto count = static_cast<std::size_t>(
            std::min<off_t>(static_cast<off_t>(size), s.WindowEnd() - s.position));
        std::memcpy(buffer, s.window.data() + (s.position - s.windowStart), count);
        s.position += static_cast<off_t>(count);
        if (s.position - s.windowStart > 2 * kBehind) {
            const off_t drop = s.position - s.windowStart - kBehind;
            s.window.erase(s.window.begin(), s.window.begin() + drop);
            s.windowStart += drop;
        }
        if (s.WantsBlock())
            s.changed.notify_all(); // only the reading thread waits here; wake it when it has work
        return static_cast<ssize_t>(count);
    }
    if (s.end)
        return 0;
    errno = s.failed ? EIO : EAGAIN;
    return -1;
}

off_t FileReader::Seek(off_t offset, int whence) {
    std::lock_guard guard(m_shared->mutex);
    Shared& s = *m_shared;
    off_t target = offset;
    if (whence == SEEK_CUR)
        target += s.position;
    else if (whence == SEEK_END)
        target += s.openedSize;
    else if (whence != SEEK_SET)
        target = -1;
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    if (s.InWindow(target) || s.InTail(target)) {
        s.position = target;
        return target;
    }
    ++s.generation;
    s.window.clear();
    s.windowStart = target;
    s.position = target;
    s.end = false;
    s.endChecked = false;
    s.failed = false;
    s.filling = true;
    s.changed.notify_all();
    return target;
}

// Near the end of the file, the decoder waits once for the thread to look at the file's size
// again, so that a file cut short under a play is known by the time its end is read; the
// thread is not woken for each read of the decoder.
bool FileReader::Ready(std::size_t bytes) {
    std::lock_guard guard(m_shared->mutex);
    Shared& s = *m_shared;
    if (!s.InWindow(s.position) || s.WindowEnd() - s.position >= static_cast<off_t>(bytes) ||
        s.failed)
        return true;
    if (!s.end)
        return false;
    if (s.endChecked)
        return true;
    if (!s.sizeCheck) {
        s.sizeCheck = true;
        s.changed.notify_all();
    }
    return false;
}

FileReader::Clock::duration FileReader::Stalled() const {
    std::lock_guard guard(m_shared->mutex);
    return m_shared->reading ? Clock::now() - m_shared->readingSince : Clock::duration::zero();
}

bool FileReader::CutShort() const {
    std::lock_guard guard(m_shared->mutex);
    return m_shared->lastSize >= 0 && m_shared->lastSize < m_shared->openedSize;
}
