#pragma once

#include "devicewaits.h"
#include "filereader.h"
#include "lengthscan.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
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
    // file system did not answer within wait. error receives the reason. lengthFound runs on
    // another thread when a scan of the file's length has ended (see LengthFrames).
    [[nodiscard]] int Open(const std::string& path, std::string* error,
                           std::chrono::milliseconds wait = kOpenWait,
                           std::function<void()> lengthFound = {});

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
    // an encoder's header to tell it is scanned once: one of up to kScanAtOnceBytes at the first
    // call, a larger one from the open on in the background (LengthScan); until that scan has
    // ended, this is libmpg123's estimate from the file's size and its first frames.
    std::int64_t LengthFrames();
    // Whether LengthFrames is the decoded length, not an estimate.
    bool LengthExact() const { return m_lengthExact; }
    // Takes the result of a background scan that has ended; true once, when the length became
    // exact by it (whether here or in LengthFrames).
    bool TakeScannedLength();
    static constexpr off_t kScanAtOnceBytes = 1024 * 1024;

private:
    void Release();
    void FindLength();
    void ApplyScan();
    bool CutShort() const;
    static ssize_t ReadFile(void* decoder, void* buffer, std::size_t size);
    static off_t SeekFile(void* decoder, off_t offset, int whence);

    mpg123_handle_struct* m_handle = nullptr;
    std::unique_ptr<FileReader> m_reader;
    FileReader::Clock::time_point m_readDeadline; // for the library's reads of the moment
    int m_rate = 0;
    int m_channels = 0;
    std::int64_t m_position = 0;
    std::int64_t m_length = -1; // the decoded length, once m_lengthExact
    bool m_lengthExact = false;
    bool m_lengthTried = false;   // no other way to find it: the estimate stays
    bool m_lengthScanned = false; // a background scan made it exact, not yet taken
    std::unique_ptr<LengthScan> m_scan;
    std::string m_lastError;
};
