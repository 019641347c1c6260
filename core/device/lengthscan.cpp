#include "lengthscan.h"

#include <mpg123.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

#include <pthread.h>

namespace {

// Read in large blocks: libmpg123 asks for every header and every frame's body on its own.
constexpr std::size_t kBlockBytes = 256 * 1024;
// Index entries: for a ten-hour file, one every 128 frames (a seek reads at most 53 KB of
// frames ahead from the nearest one at 128 kbps), 128 KiB at most.
constexpr long kIndexEntries = 16384;

// The scan's reads: one descriptor, a block buffer, and the flag that stops it.
struct BlockReader {
    int fd = -1;
    std::vector<char> block = std::vector<char>(kBlockBytes);
    std::size_t at = 0;
    std::size_t filled = 0;
    off_t position = 0;
    const std::atomic<bool>* cancelled = nullptr;

    static ssize_t Read(void* handle, void* buffer, std::size_t size) {
        auto& self = *static_cast<BlockReader*>(handle);
        if (self.cancelled->load(std::memory_order_relaxed)) {
            errno = ECANCELED;
            return -1;
        }
        std::size_t done = 0;
        while (done < size) {
            if (self.at == self.filled) {
                const ssize_t got = ::read(self.fd, self.block.data(), self.block.size());
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    return -1;
                if (got == 0)
                    break;
                self.at = 0;
                self.filled = static_cast<std::size_t>(got);
            }
            const std::size_t part = std::min(size - done, self.filled - self.at);
            std::memcpy(static_cast<char*>(buffer) + done, self.block.data() + self.at, part);
            self.at += part;
            done += part;
        }
        self.position += static_cast<off_t>(done);
        return static_cast<ssize_t>(done);
    }

    static off_t Seek(void* handle, off_t offset, int whence) {
        auto& self = *static_cast<BlockReader*>(handle);
        off_t target = offset;
        if (whence == SEEK_CUR)
            target = self.position + offset;
        else if (whence == SEEK_END)
            target = ::lseek(self.fd, offset, SEEK_END);
        if (target < 0)
            return -1;
        if (target == self.position)
            return target;
        // Within the block at hand, or a new read from there.
        const off_t blockStart = self.position - static_cast<off_t>(self.at);
        if (target >= blockStart && target < blockStart + static_cast<off_t>(self.filled)) {
            self.at = static_cast<std::size_t>(target - blockStart);
        } else {
            if (::lseek(self.fd, target, SEEK_SET) < 0)
                return -1;
            self.at = self.filled = 0;
        }
        self.position = target;
        return target;
    }
};

} // namespace

struct LengthScan::Shared {
    std::atomic<bool> cancelled{false};
    std::mutex mutex; // guards found and result
    std::function<void()> found;
    std::unique_ptr<Result> result;
};

std::atomic<int> LengthScan::s_started{0};

LengthScan::LengthScan(const std::string& path, std::function<void()> found)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->found = std::move(found);
    s_started.fetch_add(1);
    std::thread([shared = m_shared, path] {
        pthread_setname_np(pthread_self(), "lumbra-scan");
        Scan(shared, path);
    }).detach();
}

LengthScan::~LengthScan() {
    m_shared->cancelled.store(true);
    std::lock_guard guard(m_shared->mutex);
    m_shared->found = nullptr; // its owner is going
}

std::unique_ptr<LengthScan::Result> LengthScan::Take() {
    std::lock_guard guard(m_shared->mutex);
    return std::move(m_shared->result);
}

// The scan's thread. The handle is set up as the playing decoder's (gapless), so that the
// length counts what that decoder plays.
void LengthScan::Scan(const std::shared_ptr<Shared>& shared, const std::string& path) {
    auto result = std::make_unique<Result>();
    BlockReader reader;
    reader.cancelled = &shared->cancelled;
    reader.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    mpg123_handle* handle = reader.fd >= 0 ? mpg123_new(nullptr, nullptr) : nullptr;
    if (handle) {
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
        mpg123_param(handle, MPG123_INDEX_SIZE, kIndexEntries, 0.0);
        off_t* offsets = nullptr;
        off_t step = 0;
        std::size_t fill = 0;
        if (mpg123_replace_reader_handle(handle, &BlockReader::Read, &BlockReader::Seek, nullptr) ==
                MPG123_OK &&
            mpg123_open_handle(handle, &reader) == MPG123_OK && mpg123_scan(handle) == MPG123_OK &&
            !shared->cancelled.load()) {
            const off_t length = mpg123_length(handle);
            result->frames = length >= 0 ? length : -1;
            if (mpg123_index(handle, &offsets, &step, &fill) == MPG123_OK && fill > 0) {
                result->offsets.assign(offsets, offsets + fill);
                result->step = step;
            }
        }
        mpg123_delete(handle);
    }
    if (reader.fd >= 0)
        ::close(reader.fd);
    std::lock_guard guard(shared->mutex);
    if (shared->cancelled.load())
        return;
    shared->result = std::move(result);
    if (shared->found)
        shared->found();
}
