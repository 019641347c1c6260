#pragma once

#include "audiooutput.h"
#include "mp3decoder.h"
#include "outputpool.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One file open under an alias: its decoder, its play position and, while it plays, its
// audio output. Owned and used by the device's worker thread only.
//
// The file holds an output while it sounds, and while stopped when the held output keeps its
// queue (a corked stream: the next play goes on from the very next sample). Otherwise a stop
// gives the output back to the pool and moves the decoder back to the frame last handed to the
// output minus what was still queued, which is the last frame heard. A held output found lost
// at the next play (the audio server went away during the pause) is closed, and the play goes on
// from the last frame heard on a new one.
//
// The file's bytes are read ahead on the decoder's reader thread; a pump never waits for them.
// A play whose file system stalls plays what it has queued and then fails.
//
// The end of a play is reported once the decoder has reached the end of the file and no more
// than kEndLead is still queued. That tail goes on sounding: a stop leaves it alone (the play
// is over), and a close hands it to the pool, where the next file of the same format queues
// its first samples right behind it.
class PlaybackSession {
public:
    using Clock = std::chrono::steady_clock;

    enum class PumpStatus {
        Playing, // pump again at nextPump
        Ended,   // report the end; a tail may still sound
        Failed,  // report the failure
        Quiet,   // nothing sounds any more
    };

    struct PumpResult {
        PumpStatus status = PumpStatus::Playing;
        std::chrono::milliseconds nextPump{0}; // while playing: when to pump again
        int error = 0; // failed: mcierror::kHardware for the output, another code for the file
    };

    // Long enough for the player to answer the end with the next track's open and play.
    static constexpr std::chrono::milliseconds kEndLead{200};

    explicit PlaybackSession(OutputPool& pool) : m_pool(pool) {}
    ~PlaybackSession();
    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;

    // Opens the file and checks that an output for its format can be had. fileWait bounds the
    // wait for the file system. lengthFound: as Mp3Decoder::Open's.
    [[nodiscard]] int Open(const std::string& path,
                           std::chrono::milliseconds fileWait = Mp3Decoder::kOpenWait,
                           std::function<void()> lengthFound = {});

    // Starts or continues playing from the position. The serial names this play in reports.
    [[nodiscard]] int Play(std::uint64_t serial);

    // Pauses at the position; an ended play's tail sounds on.
    void Stop();

    // Moves the position to the frame, or to the end of the file for a frame past it. A play
    // goes on from there at once, with nothing queued from before heard after it; moved to
    // the end, it ends as at the end of the file. A file that does not play stays where it is
    // put until the next play, which at the end ends at once; an ended play's tail sounds on.
    // 0, or the mcierror code when the decoder cannot move there.
    [[nodiscard]] int Seek(std::int64_t frame);
    // The frames the whole file plays, or -1 when that cannot be found; until a scan in the
    // background has ended, an estimate (Mp3Decoder::LengthFrames).
    std::int64_t LengthFrames() { return m_decoder.LengthFrames(); }
    // True once, when a scan in the background has made the length exact.
    bool TakeScannedLength() { return m_decoder.TakeScannedLength(); }
    int Rate() const { return m_decoder.Rate(); }

    // Decodes ahead while playing; on end or failure the session stops by itself.
    PumpResult Pump();

    // Playing, or an ended play's tail still sounding.
    bool NeedsPump() const { return m_state != State::Idle; }
    std::uint64_t Serial() const { return m_serial; }
    std::int64_t PositionFrames();

private:
    enum class State { Idle, Playing, Tail };

    // Decodes until at least ahead frames are queued (or the file ends), at most most frames
    // at once; 0, or the mcierror code of what failed. queued, when given, receives the frames
    // queued after it.
    [[nodiscard]] int FillOutput(std::int64_t ahead, std::int64_t most, std::int64_t* queued);
    PumpResult Fail(int error);
    // Closes a lost output and moves the decoder back to the last frame heard.
    void DropLostOutput();

    OutputPool& m_pool;
    Mp3Decoder m_decoder;
    std::unique_ptr<AudioOutput> m_output;
    std::vector<std::int16_t> m_buffer;
    std::uint64_t m_serial = 0;
    State m_state = State::Idle;
    bool m_decoderDone = false;
    bool m_starved = false;   // the last fill stopped to wait for the file's bytes
    bool m_queueHeld = false; // stopped with the output keeping what it had queued
    int m_failure = 0;        // a failure found by Play, reported by the next pump
    Clock::time_point m_tailEnd;
    std::string m_title; // the file's name, for the mixer
};
