#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <sys/types.h>

// One file read on a thread of its own into a window of memory ahead of (and a little behind)
// the read position, so that a file system that answers slowly or not at all (a sleeping disk,
// a lost share) holds up only that thread. The decoder reads from the window and waits for the
// thread only as long as it is told to.
//
// Threads: every method is called from one thread (the device's worker). The reading thread
// is never waited for: the destructor tells it to stop, and a thread still stuck in a read
// closes the file and ends by itself once the read returns.
class FileReader {
public:
    using Clock = std::chrono::steady_clock;

    // Starts the thread, which opens the file named by these bytes.
    explicit FileReader(const std::string& path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Waits until the file is open, at most until deadline: 0, mcierror::kFileNotFound when it
    // is missing or not a regular file, mcierror::kDeviceNotReady when the open did not finish
    // in time. error receives the reason.
    [[nodiscard]] int WaitOpen(Clock::time_point deadline, std::string* error);
    // The file's size when it was opened.
    off_t OpenedSize() const;

    // Like read(2): copies up to size bytes from the position. Waits at most until deadline for
    // the first byte; -1 (errno EAGAIN) when none came, or (EIO) when the file could not be read.
    ssize_t Read(void* buffer, std::size_t size, Clock::time_point deadline);
    // Like lseek(2); the end is the size at the open. A position outside the window makes the
    // thread read from there.
    off_t Seek(off_t offset, int whence);

    // Whether bytes can be read at once: that much is in the window, or the end of the file
    // or a read error is within it. Near the end, not until the thread has looked at the file's
    // size once more (which this asks for).
    bool Ready(std::size_t bytes);
    // How long the thread has been waiting for the file system; zero while it is not reading.
    Clock::duration Stalled() const;
    // The file was seen shorter than it was at the open, once its end had been read.
    bool CutShort() const;

private:
    struct Shared;
    static void ReadAhead(const std::shared_ptr<Shared>& shared, const std::string& path);

    std::shared_ptr<Shared> m_shared;
};
