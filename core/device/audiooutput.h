#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One playback stream fed by queueing signed 16-bit samples, channels interleaved.
// Worker thread only.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    [[nodiscard]] virtual bool Queue(const std::int16_t* samples, std::size_t frames) = 0;
    // Queues the first frames of samples, which the output may keep instead of copying them;
    // samples is left empty or as it was.
    [[nodiscard]] virtual bool QueueTaken(std::vector<std::int16_t>&& samples, std::size_t frames) {
        return Queue(samples.data(), frames);
    }
    // Frames written and not yet heard: what is queued here, in the audio server's buffer and
    // in the latency of its sink. It may ask the audio server, and find the output lost.
    virtual std::int64_t QueuedFrames() = 0;
    // Plays the queued samples.
    virtual void Resume() = 0;
    // Stops taking samples.
    virtual void Hold() = 0;
    // Drops what is still queued.
    virtual void Clear() = 0;
    // The audio server went away, stopped answering or killed the stream: nothing queued is
    // heard any more.
    virtual bool Lost() const = 0;
    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
    // How much to keep queued while playing, and how little may be left before the worker tops
    // it up again: the worker wakes once each time the difference has played.
    virtual std::chrono::milliseconds Ahead() const { return std::chrono::seconds(1); }
    virtual std::chrono::milliseconds Refill() const { return Ahead() / 2; }
    // The play has ended and nothing followed it: what is queued is played to its last sample,
    // even a last part smaller than the audio server's block. Samples queued afterwards start a
    // new play: whatever of the old one is still queued then gives way to them.
    virtual void PlayOut() {}
    // Frames still heard after QueuedFrames() has run dry (a device buffer it does not count).
    virtual int BufferFrames() const { return 0; }
    // A held output keeps its queue and goes on from the very next sample when resumed; it costs
    // nothing while held, so it may be kept for as long as the file stays open.
    virtual bool KeepsQueueWhenHeld() const { return false; }
    // The name the desktop's mixer shows for the stream (the playing track's).
    virtual void SetTitle(const std::string& /*title*/) {}
    // Takes over an output that plays the tail of the file before, of another format: this one
    // starts sounding only once that tail has played out. False when it cannot (tail untouched).
    virtual bool StartAfter(std::unique_ptr<AudioOutput>& /*tail*/) { return false; }
};

// Opens the outputs of one kind of audio system. Worker thread only, unless said otherwise.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // An output for this format, held until resumed; null (with the reason) when none can be had.
    virtual std::unique_ptr<AudioOutput> Open(int rate, int channels, std::string* error) = 0;
    // Held outputs cost nothing (no thread runs for them), so one may be kept for good.
    virtual bool HeldOutputsAreFree() const = 0;
    // Called when an output was found lost or none is open any more: the next output then
    // connects to whatever audio server runs then.
    virtual void OutputsGone() {}
    // The volume of every output, 0.0 (silent) to 1.0 (as decoded).
    virtual void SetVolume(double volume) = 0;
};

// What an audio system tells the device, on a thread of its own.
struct AudioEvents {
    // The desktop's mixer changed the volume of a stream.
    std::function<void(double)> volumeChanged;
    // An output failed (its stream killed, the server gone): the worker should look at once
    // rather than at its next pump.
    std::function<void()> outputFailed;
};

// The output on the PulseAudio protocol when a server answers (or LUMBRA_AUDIO=pulse), else
// SDL's (or LUMBRA_AUDIO=sdl); one line on stderr says which and why.
std::unique_ptr<AudioBackend> ChooseAudioBackend(AudioEvents events);
