#pragma once

#include "audiooutput.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <pulse/pulseaudio.h>

class PulseOutput;

namespace pulsecalls {
class LoopLock;
}

// Output on the PulseAudio protocol (PulseAudio itself, or PipeWire through pipewire-pulse),
// through libpulse's asynchronous API on a threaded main loop.
//
// Threads: the worker calls everything here; libpulse's loop thread runs the callbacks. Both
// hold the loop's lock while touching the context, the streams or the members below; what
// needs it held takes its token (a LoopLock). Every
// wait for the server is bounded: a server that stops answering fails the wait, and the
// context is then dropped, so the next output connects anew. A context found failed is
// replaced at the next Open: what the context's state says drives reconnecting.
class PulseBackend : public AudioBackend {
public:
    using Clock = std::chrono::steady_clock;

    // Starts the loop and connects to the server; error (and false from Connected()) when none
    // answers. The events are called on the loop thread, with its lock held. now: the clock by
    // which the outputs count what has played since the server last said what was queued.
    PulseBackend(AudioEvents events, std::string* error, Clock::time_point (*now)() = Clock::now);
    ~PulseBackend() override;
    PulseBackend(const PulseBackend&) = delete;
    PulseBackend& operator=(const PulseBackend&) = delete;

    bool Connected();
    // The server's name, for the log.
    std::string ServerName();

    std::unique_ptr<AudioOutput> Open(int rate, int channels, std::string* error) override;
    bool HeldOutputsAreFree() const override { return true; }
    void SetVolume(double volume) override;

    // Loop thread, with the loop's lock: wakes a Wait to check again.
    void Signal();
    // Loop thread, with the loop's lock: a stream or the context has failed.
    void Failed();

private:
    friend class PulseOutput;

    using LoopLock = pulsecalls::LoopLock;

    // Worker, holding the loop's lock once (the token it took, and no other): lets go of it
    // and waits until done() holds, for at most limit; false when the limit ran out first.
    bool Wait(const LoopLock& held, const std::function<bool()>& done,
              std::chrono::milliseconds limit);
    enum class Timing { Answered, Unanswered, Gone };
    // Asks the server for the stream's timing and waits (bounded) for it.
    Timing UpdateTiming(const LoopLock& held, pa_stream* stream);
    // Waits for an operation's answer as Wait does, and lets it go: false when none came.
    bool Await(const LoopLock& held, pa_operation* operation, const std::function<bool()>& done);
    enum class Connection { Connecting, Ready, Failed };
    // Where a context or a stream that connects stands, from what its state says.
    static Connection ConnectionOf(bool ready, bool good);
    // Waits (bounded) until what connects (the context, a stream) is ready or has failed;
    // false, with the reason and whether the server answered in time, when it is not ready.
    bool AwaitReady(const LoopLock& held, const std::function<Connection()>& connection,
                    std::string* error, bool* answered);
    // A ready context, connecting a new one if needed.
    bool EnsureContext(const LoopLock& held, std::string* error);
    void DropContext(const LoopLock& held);
    void Forget(const LoopLock& held, PulseOutput* output);
    void ApplyVolume(const LoopLock& held, pa_stream* stream);
    // Asks for a stream's volume; OnSinkInputInfo answers.
    void QueryVolume(const LoopLock& held, pa_context* context, std::uint32_t index);

    static void OnContextState(pa_context* context, void* self);
    static void OnEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                        void* self);
    static void OnSinkInputInfo(pa_context* context, const pa_sink_input_info* info, int last,
                                void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    AudioEvents m_events;
    Clock::time_point (*const m_now)();
    pa_volume_t m_volume = PA_VOLUME_NORM;
    bool m_volumeSet = false;  // until set, a new stream gets the server's (restored) volume
    bool m_onPipeWire = false; // PipeWire serves the protocol: its graph runs in quanta
    std::set<PulseOutput*> m_outputs;
    std::uint64_t m_volumeSets = 0;            // volumes set here
    std::deque<std::uint64_t> m_volumeQueries; // for each open question: m_volumeSets then
    std::mutex m_signalLock;                   // taken after the loop's lock, never before
    std::condition_variable m_signalled;
    std::uint64_t m_signals = 0; // guarded by m_signalLock
};

// One playback stream, started corked. Hold corks it, Resume uncorks it: the server keeps what
// was written, so a resume goes on at the very next sample. Clear flushes the server's buffer.
class PulseOutput : public AudioOutput {
public:
    PulseOutput(PulseBackend& backend, pa_stream* stream, int rate, int channels);
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    bool Queue(const std::int16_t* samples, std::size_t frames) override;
    bool QueueTaken(std::vector<std::int16_t>&& samples, std::size_t frames) override;
    // Asks the server when what it said last is too old to count on; it may drop the context.
    std::int64_t QueuedFrames() override;
    void Resume() override;
    void Hold() override;
    void Clear() override;
    bool Lost() const override;
    int Rate() const override { return m_rate; }
    int Channels() const override { return m_channels; }
    bool KeepsQueueWhenHeld() const override { return true; }
    std::chrono::milliseconds Ahead() const override;
    std::chrono::milliseconds Refill() const override;
    void SetTitle(const std::string& title) override;
    bool StartAfter(std::unique_ptr<AudioOutput>& tail) override;
    void PlayOut() override;

    std::uint32_t SinkInput() const;

private:
    friend class PulseBackend;
    using LoopLock = pulsecalls::LoopLock;

    // Queues samples; taken, when given, holds them, and libpulse may keep them.
    bool Write(const std::int16_t* samples, std::size_t frames,
               std::unique_ptr<std::vector<std::int16_t>>* taken);
    bool Lost(const LoopLock& held) const;
    void Uncork(const LoopLock& held);
    void EndPredecessor(const LoopLock& held);
    // Writes what was queued before the first resume, and starts the stream's own writing.
    [[nodiscard]] bool WriteHeldBack(const LoopLock& held);
    // Logs a write or a request the stream refused; false.
    bool Refused(const LoopLock& held, const char* what) const;
    // How far the tail before is still ahead of the sink's reading, in bytes of this stream.
    std::int64_t TailBytesAhead(const LoopLock& held);
    // What the server's last answer, the frames written since and the time gone by leave
    // queued.
    std::int64_t CountedSinceAnswer(PulseBackend::Clock::time_point now) const;
    std::int64_t ReadLatency(const LoopLock& held);
    // Asks the server how much is queued; false when it did not answer.
    bool AskQueued(const LoopLock& held);
    static void OnPredecessorDrained(pa_stream* stream, int success, void* self);
    static void OnPlayedOut(pa_stream* stream, int success, void* self);
    void ForgetPlayOut(const LoopLock& held);

    PulseBackend& m_backend;
    pa_stream* m_stream;
    const int m_rate;
    const int m_channels;
    bool m_corked = true;
    bool m_stalled = false; // the server did not answer in time
    // What was counted queued last, and written since: what is left of it once the stream is
    // lost, and the play goes on from there on another.
    std::int64_t m_lastQueued = 0;
    std::string m_title; // the media name last sent to the server
    // What the server last said was queued, and when; frames written since count on it.
    bool m_anchored = false;
    std::int64_t m_anchorQueued = 0;
    PulseBackend::Clock::time_point m_anchorTime;
    std::int64_t m_writtenSinceAnchor = 0;
    bool m_started = false;               // resumed once, with its first samples written
    bool m_resumed = false;               // resumed before anything was queued behind a tail
    std::vector<std::int16_t> m_heldBack; // queued before the first resume behind a tail
    pa_stream* m_predecessor = nullptr;   // the tail before, of another format, draining
    pa_operation* m_drain = nullptr;
    pa_operation* m_playOut = nullptr; // drains what was queued last, with nothing behind it
};
