#pragma once

#include "audiooutput.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// SDL2 audio, the fallback where no PulseAudio-protocol server answers. SDL picks its driver
// from SDL_AUDIODRIVER as it reads it at each initialisation of its audio subsystem.
//
// Threads: SDL's audio subsystem and device opening are process-wide, so initialising, opening
// and closing are serialised by one lock; an open output is then used by the worker only (it
// queues samples, SDL's own audio thread plays them).
class SdlBackend : public AudioBackend {
public:
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    std::unique_ptr<AudioOutput> Open(int rate, int channels, std::string* error) override;
    // A held SDL output keeps its thread writing silence: it is closed after a linger.
    bool HeldOutputsAreFree() const override { return false; }
    // With no output open, lets go of SDL's audio subsystem, and with it of the audio server.
    void OutputsGone() override;
    void SetVolume(double volume) override;

    // How many outputs are open in the process.
    static int OpenCount();
    // Frees what SDL keeps for the calling thread (its error text); call before it ends.
    static void EndThread();

private:
    [[nodiscard]] bool Acquire(std::string* error);
    void Release();

    bool m_held = false;
    std::shared_ptr<std::atomic<double>> m_gain; // the samples' factor, shared with the outputs
};

// One open SDL playback device fed by queueing samples. A held output is paused by SDL: no
// device lock is taken, so no SDL backend's own thread can wait on one.
class SdlOutput : public AudioOutput {
public:
    SdlOutput(std::uint32_t device, int rate, int channels, int bufferFrames,
              std::shared_ptr<std::atomic<double>> gain);
    ~SdlOutput() override;
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    bool Queue(const std::int16_t* samples, std::size_t frames) override;
    std::int64_t QueuedFrames() override;
    void Resume() override;
    void Hold() override;
    void Clear() override;
    bool Lost() const override;
    int Rate() const override { return m_rate; }
    int Channels() const override { return m_channels; }
    // Frames in SDL's device buffer, still heard after the queue runs dry.
    int BufferFrames() const override { return m_bufferFrames; }

private:
    std::uint32_t m_device;
    int m_rate;
    int m_channels;
    int m_bufferFrames;
    bool m_paused = true; // as SDL opens it
    std::shared_ptr<std::atomic<double>> m_gain;
    std::vector<std::int16_t> m_scaled;
};
