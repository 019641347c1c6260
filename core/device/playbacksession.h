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
    [[nodiscard]] bool FillOutput();

    OutputPool& m_pool;
    Mp3Decoder m_decoder;
    std::unique_ptr<AudioOutput> m_output;
    std::vector<std::int16_t> m_buffer;
    std::uint64_t m_serial = 0;
    bool m_playing = false;
    bool m_decoderDone = false;
    bool m_draining = false;
    bool m_failed = false;
    std::chrono::steady_clock::time_point m_drainEnd;
};
