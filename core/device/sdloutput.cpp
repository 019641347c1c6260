#include "sdloutput.h"

#include "sdllibrary.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

std::mutex& SdlLock() {
    static std::mutex lock;
    return lock;
}

int g_openOutputs = 0; // guarded by SdlLock()

// SDL's functions where SDL's audio subsystem is held or an output is open: loaded by then.
const SdlLibrary& Sdl() {
    return *LoadedSdlLibrary();
}

// The largest power of two of at most a fortieth of a second (1024 frames at 44.1 kHz): a pause
// or a stop is heard within about one buffer, and SDL's thread wakes some 43 times a second while
// playing.
Uint16 BufferFramesFor(int rate) {
    Uint16 frames = 64;
    while (frames < 4096 && frames * 2 <= rate / 40)
        frames = static_cast<Uint16>(frames * 2);
    return frames;
}

} // namespace

SdlBackend::SdlBackend() : m_gain(std::make_shared<std::atomic<double>>(1.0)) {}

SdlBackend::~SdlBackend() {
    Release();
}

void SdlBackend::Release() {
    if (!m_held)
        return;
    std::lock_guard guard(SdlLock());
    Sdl().QuitSubSystem(SDL_INIT_AUDIO);
    m_held = false;
}

void SdlBackend::EndThread() {
    if (const SdlLibrary* sdl = LoadedSdlLibrary())
        sdl->TLSCleanup();
}

bool SdlBackend::Acquire(std::string* error) {
    if (m_held)
        return true;
    const SdlLibrary* sdl = LoadSdlLibrary(error);
    if (sdl == nullptr)
        return false;
    std::lock_guard guard(SdlLock());
    sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = sdl->GetError();
        return false;
    }
    m_held = true;
    return true;
}

void SdlBackend::OutputsGone() {
    if (OpenCount() == 0)
        Release();
}

// The volume is the samples' factor, as on the audio server's output.
void SdlBackend::SetVolume(double volume) {
    m_gain->store(std::clamp(volume, 0.0, 1.0));
}

std::unique_ptr<AudioOutput> SdlBackend::Open(int rate, int channels, std::string* error) {
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = BufferFramesFor(rate);
    wanted.callback = nullptr; // samples are queued
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Acquire(error))
            return nullptr;
        SDL_AudioSpec obtained{};
        std::lock_guard guard(SdlLock());
        // No changes allowed: SDL converts our format to the hardware's itself.
        const SDL_AudioDeviceID device = Sdl().OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device != 0) {
            ++g_openOutputs;
            return std::make_unique<SdlOutput>(device, rate, channels, obtained.samples, m_gain);
        }
        *error = Sdl().GetError();
        if (g_openOutputs != 0)
            return nullptr;
        // The audio server may have gone away and come back since SDL connected.
        Sdl().QuitSubSystem(SDL_INIT_AUDIO);
        m_held = false;
    }
    return nullptr;
}

int SdlBackend::OpenCount() {
    std::lock_guard guard(SdlLock());
    return g_openOutputs;
}

SdlOutput::SdlOutput(std::uint32_t device, int rate, int channels, int bufferFrames,
                     std::shared_ptr<std::atomic<double>> gain)
    : m_device(device), m_rate(rate), m_channels(channels), m_bufferFrames(bufferFrames),
      m_gain(std::move(gain)) {}

SdlOutput::~SdlOutput() {
    std::lock_guard guard(SdlLock());
    Sdl().CloseAudioDevice(m_device);
    --g_openOutputs;
}

bool SdlOutput::Queue(const std::int16_t* samples, std::size_t frames) {
    const std::size_t count = frames * static_cast<std::size_t>(m_channels);
    const double gain = m_gain->load();
    if (gain < 1.0) {
        m_scaled.assign(samples, samples + count);
        for (std::int16_t& sample : m_scaled)
            sample = static_cast<std::int16_t>(std::lround(sample * gain));
        samples = m_scaled.data();
    }
    const std::size_t bytes = count * sizeof(std::int16_t);
    return Sdl().QueueAudio(m_device, samples, static_cast<Uint32>(bytes)) == 0;
}

std::int64_t SdlOutput::QueuedFrames() {
    const std::size_t frameBytes = static_cast<std::size_t>(m_channels) * sizeof(std::int16_t);
    return static_cast<std::int64_t>(Sdl().GetQueuedAudioSize(m_device) / frameBytes);
}

void SdlOutput::Resume() {
    if (m_paused)
        Sdl().PauseAudioDevice(m_device, 0);
    m_paused = false;
}

void SdlOutput::Hold() {
    if (!m_paused)
        Sdl().PauseAudioDevice(m_device, 1);
    m_paused = true;
}

void SdlOutput::Clear() {
    Sdl().ClearQueuedAudio(m_device);
}

bool SdlOutput::Lost() const {
    return Sdl().GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED;
}
