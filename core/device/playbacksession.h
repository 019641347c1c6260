#pragma once

#include "audiooutput.h"
#include "mp3decoder.h"
#include "outputpool.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One file open under an alias: its decoder, its play position and, while it plays, its
// audio output. Owned and used by the device's worker thread only.
//
// The file holds an output only while it plays; otherwise the output is back in the pool.
// Stop keeps the position: the decoder is moved back to the frame last handed to the output
// minus what SDL still had queued.
class PlaybackSession {
public:
    enum class PumpStatus { Playing, Ended, Failed };

    struct PumpResult {
        PumpStatus status = PumpStatus::Playing;
        std::chrono::milliseconds nextPump{0}; // while playing: when to pump again
        int error = 0; // failed: mcierror::kHardware for the output, another code for the file
    };

    explicit PlaybackSession(OutputPool& pool) : m_pool(pool) {}
    ~PlaybackSession() { Stop(); }
    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;

    // Opens the file and checks that an output for its format can be had.
    [[nodiscard]] int Open(const std::string& path);

    // Starts or continues playing from the position. The serial names this play in reports.
    [[nodiscard]] int Play(std::uint64_t serial);

    // Pauses at the position and gives the output back to the pool.
    void Stop();

    // Decodes ahead while playing; on end or failure the session stops by itself.
    PumpResult Pump();

    bool IsPlaying() const { return m_playing; }
    std::uint64_t Serial() const { return m_serial; }
    std::int64_t PositionFrames() const;

private:
    // Queues up to the decoding lead; 0, or the mcierror code of what failed.
    [[nodiscard]] int FillOutput();

    OutputPool& m_pool;
    Mp3Decoder m_decoder;
    std::unique_ptr<AudioOutput> m_output;
    std::vector<std::int16_t> m_buffer;
    std::uint64_t m_serial = 0;
    bool m_playing = false;
    bool m_decoderDone = false;
    bool m_draining = false;
    int m_failure = 0; // a failure found by Play, reported by the next pump
    std::chrono::steady_clock::time_point m_drainEnd;
};
