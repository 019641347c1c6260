#pragma once

#include "devicewaits.h"
#include "filereader.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

struct mpg123_handle_struct;

// One MP3 file decoded by libmpg123 to interleaved signed 16-bit samples at the file's own
// rate and channel count. Not thread-safe: the device's worker thread owns it.
//
// The file is read by a FileReader, so that a file system that stalls holds up the decoder
// only as long as it waits: the open for at most its wait, each read of the library for at most
// kReadWait, a seek (which may have to read from elsewhere in the file) for at most kOpenWait.
// A caller that must not wait asks ReadyToRead before Read.
class Mp3Decoder {
public:
    static constexpr std::chrono::milliseconds kOpenWait = DeviceWaits{}.fileOpen;
    static constexpr std::chrono::milliseconds kReadWait{50};

    enum class ReadStatus { Data, End, Error };

    struct ReadResult {
        ReadStatus status = ReadStatus::Error;
        std::size_t frames = 0;
    };

    Mp3Decoder() = default;
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Opens the file named by these bytes; 0, or an mcierror code when it is missing, not a
    // regular file or holds no MP3 stream that libmpg123 can find, or kDeviceNotReady when its
    // file system did not answer within wait. error receives the reason.
    [[nodiscard]] int Open(const std::string& path, std::string* error,
                           std::chrono::milliseconds wait = kOpenWait);

    int Rate() const { return m_rate; }
    int Channels() const { return m_channels; }
    std::int64_t PositionFrames() const { return m_position; }
    // Why the last Read answered Error.
    const std::string& LastError() const { return m_lastError; }

    // Decodes up to maxFrames frames into samples (room for maxFrames * Channels()). A file
    // that has become shorter than it was at the open ends in Error, not End: what it held
    // was not played to its end.
    ReadResult Read(std::int16_t* samples, std::size_t maxFrames);
    // Whether the file's bytes for a Read of kReadyFrames frames or fewer are at hand, so that
    // it does not wait for the file system.
    bool ReadyToRead() const;
    static constexpr std::size_t kReadyFrames = 4608;
    // How long the file system has kept the reader waiting; zero while it is not reading.
    FileReader::Clock::duration Stalled() const;

    // Moves to the frame; false when libmpg123 cannot seek there. Sample-exact: what is read
    // next is what a decode from the start would give from that frame on.
    bool Seek(std::int64_t frame);
    // The frames the whole file decodes to, or -1 when that cannot be found. A file without
    // an encoder's header to tell it is scanned once, at the first call.
    std::int64_t LengthFrames();

private:
    void Release();
    bool CutShort() const;
    static ssize_t ReadFile(void* decoder, void* buffer, std::size_t size);
    static off_t SeekFile(void* decoder, off_t offset, int whence);

    mpg123_handle_struct* m_handle = nullptr;
    std::unique_ptr<FileReader> m_reader;
    FileReader::Clock::time_point m_readDeadline; // for the library's reads of the moment
    int m_rate = 0;
    int m_channels = 0;
    std::int64_t m_position = 0;
    std::int64_t m_length = -1; // found by the first LengthFrames
    std::string m_lastError;
};
