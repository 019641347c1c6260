#include "mp3decoder.h"

#include "mcierror.h"

#include <mpg123.h>

#include <mutex>
#include <utility>

namespace {

void InitLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// The most a Read of kReadyFrames frames takes from the file: a few frames of the largest size
// that the formats allow, and what the library skips when it looks for the next frame.
constexpr std::size_t kReadyBytes = 16 * 1024;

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
    m_reader.reset(); // its thread ends by itself, even one still waiting for the file system
    m_scan.reset();   // likewise
}

ssize_t Mp3Decoder::ReadFile(void* decoder, void* buffer, std::size_t size) {
    Mp3Decoder& self = *static_cast<Mp3Decoder*>(decoder);
    return self.m_reader->Read(buffer, size, self.m_readDeadline);
}

off_t Mp3Decoder::SeekFile(void* decoder, off_t offset, int whence) {
    return static_cast<Mp3Decoder*>(decoder)->m_reader->Seek(offset, whence);
}

int Mp3Decoder::Open(const std::string& path, std::string* error, std::chrono::milliseconds wait,
                     std::function<void()> lengthFound) {
    Release();
    InitLibraryOnce();
    m_readDeadline = FileReader::Clock::now() + wait; // for the open and every read it makes
    m_reader = std::make_unique<FileReader>(path);
    const int opened = m_reader->WaitOpen(m_readDeadline, error);
    if (opened != 0) {
        Release();
        return opened;
    }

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
    if (mpg123_replace_reader_handle(m_handle, &Mp3Decoder::ReadFile, &Mp3Decoder::SeekFile,
                                     nullptr) != MPG123_OK ||
        mpg123_open_handle(m_handle, this) != MPG123_OK ||
        mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        (channels != 1 && channels != 2) || encoding != MPG123_ENC_SIGNED_16) {
        // A file system that did not answer in time is not a file without music.
        const bool late = m_reader->Stalled() > FileReader::Clock::duration::zero() &&
                          FileReader::Clock::now() >= m_readDeadline;
        *error = late ? "the file system did not answer in time" : "no MP3 stream found";
        Release();
        return late ? mcierror::kDeviceNotReady : mcierror::kInvalidFile;
    }
    // From here on libmpg123 converts any frame of another rate or channel count to this
    // format, so the output never has to change.
    mpg123_format_none(m_handle);
    mpg123_format(m_handle, rate, channels, MPG123_ENC_SIGNED_16);
    m_rate = static_cast<int>(rate);
    m_channels = channels;
    m_position = 0;
    m_length = -1;
    m_lengthExact = m_lengthTried = m_lengthScanned = false;
    // Without the encoder's header only a read of every frame header tells the length. A large
    // file is read by a scan of its own from now on, so that neither a command nor the play
    // waits for it.
    long encoderDelay = -1;
    const bool headerTells =
        mpg123_getstate(m_handle, MPG123_ENC_DELAY, &encoderDelay, nullptr) == MPG123_OK &&
        encoderDelay >= 0;
    if (!headerTells && m_reader->OpenedSize() > kScanAtOnceBytes)
        m_scan = std::make_unique<LengthScan>(path, std::move(lengthFound));
    return mcierror::kNone;
}

Mp3Decoder::ReadResult Mp3Decoder::Read(std::int16_t* samples, std::size_t maxFrames) {
    ReadResult result;
    if (!m_handle)
        return result;
    const std::size_t frameBytes = static_cast<std::size_t>(m_channels) * sizeof(std::int16_t);
    std::size_t done = 0;
    m_readDeadline = FileReader::Clock::now() + kReadWait;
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
    return m_reader->CutShort();
}

bool Mp3Decoder::ReadyToRead() const {
    return m_reader && m_reader->Ready(kReadyBytes);
}

FileReader::Clock::duration Mp3Decoder::Stalled() const {
    return m_reader ? m_reader->Stalled() : FileReader::Clock::duration::zero();
}

bool Mp3Decoder::Seek(std::int64_t frame) {
    if (!m_handle)
        return false;
    m_readDeadline = FileReader::Clock::now() + kOpenWait;
    const off_t reached = mpg123_seek(m_handle, static_cast<off_t>(frame), SEEK_SET);
    if (reached < 0)
        return false;
    m_position = reached;
    return true;
}

std::int64_t Mp3Decoder::LengthFrames() {
    if (!m_handle)
        return -1;
    if (!m_lengthExact)
        FindLength();
    if (m_lengthExact)
        return m_length;
    const off_t estimate = mpg123_length(m_handle);
    return estimate >= 0 ? estimate : -1;
}

bool Mp3Decoder::TakeScannedLength() {
    if (m_handle)
        ApplyScan();
    return std::exchange(m_lengthScanned, false);
}

// The encoder's header (the Info tag lame writes) gives the exact length. Without it a small
// file is scanned here, once: every frame header is read, and the decoder returns to where it
// stood. A large file's scan runs on its own (ApplyScan).
void Mp3Decoder::FindLength() {
    if (m_scan) {
        ApplyScan();
        return;
    }
    if (m_lengthTried)
        return;
    m_lengthTried = true;
    long encoderDelay = -1;
    if (mpg123_getstate(m_handle, MPG123_ENC_DELAY, &encoderDelay, nullptr) != MPG123_OK ||
        encoderDelay < 0) {
        m_readDeadline = FileReader::Clock::now() + kOpenWait;
        const off_t before = mpg123_tell(m_handle);
        if (mpg123_scan(m_handle) != MPG123_OK)
            return;
        if (before >= 0 && mpg123_tell(m_handle) != before &&
            mpg123_seek(m_handle, before, SEEK_SET) < 0)
            return;
    }
    const off_t length = mpg123_length(m_handle);
    if (length >= 0) {
        m_length = length;
        m_lengthExact = true;
    }
}

// A background scan that has ended gives the length, and its frame index, so that a seek
// anywhere in the file starts reading near its target. A failed one leaves the estimate, and is
// not repeated.
void Mp3Decoder::ApplyScan() {
    if (!m_scan)
        return;
    const std::unique_ptr<LengthScan::Result> result = m_scan->Take();
    if (!result)
        return;
    m_scan.reset();
    m_lengthTried = true;
    if (result->frames < 0)
        return;
    // Without the index, seeks read ahead from the last frame decoded, as before the scan.
    if (!result->offsets.empty())
        (void)mpg123_set_index(m_handle, result->offsets.data(), result->step,
                               result->offsets.size());
    m_length = result->frames;
    m_lengthExact = true;
    m_lengthScanned = true;
}
