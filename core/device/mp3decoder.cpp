#include "mp3decoder.h"

#include "mcierror.h"

#include <mpg123.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void InitLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// Opens without blocking (a FIFO has no writer) and keeps the descriptor only for a regular
// file, so that no path can hang or reach a device node.
int OpenRegularFile(const std::string& path, std::string* error) {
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
    return fd;
}

} // namespace

Mp3Decoder::~Mp3Decoder() {
    Release();
}

void Mp3Decoder::Release() {
    if (m_handle) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
        m_handle = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int Mp3Decoder::Open(const std::string& path, std::string* error) {
    Release();
    InitLibraryOnce();
    m_fd = OpenRegularFile(path, error);
    if (m_fd < 0)
        return mcierror::kFileNotFound;

    int status = MPG123_OK;
    m_handle = mpg123_new(nullptr, &status);
    if (!m_handle) {
        *error = mpg123_plain_strerror(status);
        Release();
        return mcierror::kOutOfMemory;
    }
    // Gapless: positions and lengths count the samples of the music, without the encoder's
    // delay and padding, so that a seek lands on the sample a decode from the start has there.
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Signed 16-bit output at every rate the library offers, so the file keeps its own rate.
    mpg123_format_none(m_handle);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open_fd(m_handle, m_fd) != MPG123_OK ||
        mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16) {
        *error = "no MP3 stream found";
        Release();
        return mcierror::kInvalidFile;
    }
    // From here on libmpg123 converts any frame of another rate or channel count to this
    // format, so the output never has to change.
    mpg123_format_none(m_handle);
    mpg123_format(m_handle, rate, channels, MPG123_ENC_SIGNED_16);
    m_rate = static_cast<int>(rate);
    m_channels = channels;
    m_position = 0;
    m_length = -1;
    struct stat info {};
    m_openedSize = ::fstat(m_fd, &info) == 0 ? info.st_size : 0;
    return mcierror::kNone;
}

Mp3Decoder::ReadResult Mp3Decoder::Read(std::int16_t* samples, std::size_t maxFrames) {
    ReadResult result;
    if (!m_handle)
        return result;
    const std::size_t frameBytes = static_cast<std::size_t>(m_channels) * sizeof(std::int16_t);
    std::size_t done = 0;
    const int status = mpg123_read(m_handle, reinterpret_cast<unsigned char*>(samples),
                                   maxFrames * frameBytes, &done);
    result.frames = done / frameBytes;
    m_position += static_cast<std::int64_t>(result.frames);
    if (status == MPG123_OK) {
        result.status = ReadStatus::Data;
    } else if (status == MPG123_DONE) {
        result.status = result.frames > 0 ? ReadStatus::Data : ReadStatus::End;
    } else if (status == MPG123_NEW_FORMAT) {
        // The format was fixed at open, so the library converts what changes; should another
        // format still come, the samples could not be played as they are.
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        const bool same = mpg123_getformat(m_handle, &rate, &channels, &encoding) == MPG123_OK &&
                          rate == m_rate && channels == m_channels;
        result.status = same ? ReadStatus::Data : ReadStatus::Error;
        if (!same)
            m_lastError = "the stream changed its format";
    } else if (mpg123_errcode(m_handle) == MPG123_RESYNC_FAIL && m_position > 0) {
        // No further frame after the music (junk or a foreign tag at the end): that is the end.
        result.status = result.frames > 0 ? ReadStatus::Data : ReadStatus::End;
    } else {
        m_lastError = mpg123_strerror(m_handle);
        result.status = ReadStatus::Error;
    }
    if (result.status == ReadStatus::End && CutShort()) {
        m_lastError = "the file was cut short while it played";
        result.status = ReadStatus::Error;
    }
    return result;
}

bool Mp3Decoder::CutShort() const {
    struct stat info {};
    return ::fstat(m_fd, &info) == 0 && info.st_size < m_openedSize;
}

bool Mp3Decoder::Seek(std::int64_t frame) {
    if (!m_handle)
        return false;
    const off_t reached = mpg123_seek(m_handle, static_cast<off_t>(frame), SEEK_SET);
    if (reached < 0)
        return false;
    m_position = reached;
    return true;
}

std::int64_t Mp3Decoder::LengthFrames() {
    if (!m_handle || m_length >= 0)
        return m_length;
    // The encoder's header (the Info tag lame writes) gives the exact length; without it
    // libmpg123 only estimates from the file's size, so every frame header is read once. The
    // scan returns to where the decoder stood.
    long encoderDelay = -1;
    if (mpg123_getstate(m_handle, MPG123_ENC_DELAY, &encoderDelay, nullptr) != MPG123_OK ||
        encoderDelay < 0) {
        const off_t before = mpg123_tell(m_handle);
        if (mpg123_scan(m_handle) != MPG123_OK)
            return -1;
        if (before >= 0 && mpg123_tell(m_handle) != before &&
            mpg123_seek(m_handle, before, SEEK_SET) < 0)
            return -1;
    }
    const off_t length = mpg123_length(m_handle);
    if (length >= 0)
        m_length = length;
    return m_length;
}
