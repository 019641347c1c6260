/*
 * Puts a byte buffer into a memory file so that code taking a path can read it.
 */
#pragma once

#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

// The input as a regular file in memory, named by its /proc path while this lives.
class MemoryFile {
public:
    MemoryFile(const char* name, const std::uint8_t* data, std::size_t size)
        : m_fd(::memfd_create(name, MFD_CLOEXEC)) {
        Check(m_fd >= 0, "a file in memory can be made");
        std::size_t written = 0;
        // One write may take fewer bytes than asked; empty input skips the loop.
        while (written < size) {
            const ssize_t n = ::write(m_fd, data + written, size - written);
            Check(n > 0, "the file in memory takes the bytes");
            written += static_cast<std::size_t>(n);
        }
        // Opening this path starts at byte 0, wherever the writes left m_fd.
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~MemoryFile() { ::close(m_fd); }
    // A copy would close the same descriptor twice.
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& Path() const { return m_path; }

private:
    int m_fd;
    std::string m_path;
};
