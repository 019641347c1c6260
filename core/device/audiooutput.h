#pragma once

#include <cstdint>
#include <memory>
#include <string>

// SDL2 audio for the device's worker thread.
//
// Threads: SDL's audio subsystem and device opening are process-wide, so Acquire/Release and
// Open/close are serialised by one lock; an open output is then used by one thread only (it
// queues samples, SDL's own audio thread plays them).

// Keeps SDL's audio subsystem initialised while held. The driver comes from SDL_AUDIODRIVER
// as SDL reads it at each initialisation; releasing and acquiring again connects anew to the
// audio server that is there now.
class AudioSystem {
public:
    AudioSystem() = default;
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Initialises SDL audio unless already held; false (with the reason) when it fails.
    [[nodiscard]] bool Acquire(std::string* error);
    void Release();

    // Frees what SDL keeps for the calling thread (its error text); call before it ends.
    static void EndThread();

private:
    bool m_held = false;
    bool m_sdlPaused = true; // as SDL opens it
};

// One open SDL playback device fed by queueing signed 16-bit samples.
//
// A held output takes nothing from its queue: SDL's audio thread waits on the device's lock,
// so nothing feeds the audio server (whose stream runs dry and stops) and nothing wakes the
// process. SDL's own pause, in which an output opens, keeps that thread writing silence many
// times a second. SDL's process-wide lock is taken before a device's lock when an output
// closes, so it must never be taken while an output is held (the pool sees to that).
class AudioOutput {
public:
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens an output for this rate and channel count, paused by SDL until it is held or
    // resumed; null (with the reason) when SDL cannot. The audio subsystem must be held.
    static std::unique_ptr<AudioOutput> Open(int rate, int channels, std::string* error);
    // How many outputs are open in the process.
    static int OpenCount();

    [[nodiscard]] bool Queue(const std::int16_t* samples, std::size_t frames);
    std::int64_t QueuedFrames() const;
    // Lets SDL take the queued samples and play them.
    void Resume();
    // Stops taking samples; what SDL had already taken is still heard.
    void Hold();
    // Drops what is still queued.
    void Clear();
    // The audio server went away or the device was removed: nothing queued is heard any more.
    bool Lost() const;
    int Channels() const { return m_channels; }
    // Frames in SDL's device buffer, still to be heard after the queue runs dry.
    int BufferFrames() const { return m_bufferFrames; }
    int Rate() const { return m_rate; }

private:
    AudioOutput(std::uint32_t device, int rate, int channels, int bufferFrames);

    std::uint32_t m_device;
    int m_rate;
    int m_channels;
    int m_bufferFrames;
    bool m_held = false;
    bool m_sdlPaused = true; // as SDL opens it
};
