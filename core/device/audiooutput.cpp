#include "audiooutput.h"

#include <SDL.h>

#include <mutex>

namespace {

std::mutex& SdlLock() {
    static std::mutex lock;
    return lock;
}

int g_openOutputs = 0; // guarded by SdlLock()

// The largest power of two of at most a fortieth of a second (1024 frames at 44.1 kHz): a pause
// or a stop is heard within about one buffer, and SDL's thread wakes some 43 times a second while
// playing; half that buffer doubles the wake-ups and the CPU time without a quicker pause, which
// the audio server's own buffer bounds.
Uint16 BufferFramesFor(int rate) {
    Uint16 frames = 64;
    while (frames < 4096 && frames * 2 <= rate / 40)
        frames = static_cast<Uint16>(frames * 2);
    return frames;
}

} // namespace

AudioSystem::~AudioSystem() {
    Release();
}

void AudioSystem::Release() {
    if (!m_held)
        return;
    std::lock_guard guard(SdlLock());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_held = false;
}

void AudioSystem::EndThread() {
    SDL_TLSCleanup();
}

bool AudioSystem::Acquire(std::string* error) {
    if (m_held)
        return true;
    std::lock_guard guard(SdlLock());
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    m_held = true;
    return true;
}

AudioOutput::AudioOutput(std::uint32_t device, int rate, int channels, int bufferFrames)
    : m_device(device), m_rate(rate), m_channels(channels), m_bufferFrames(bufferFrames) {}

AudioOutput::~AudioOutput() {
    if (m_held) // closing waits for SDL's audio thread, which must not wait on the lock then
        SDL_UnlockAudioDevice(m_device);
    std::lock_guard guard(SdlLock());
    SDL_CloseAudioDevice(m_device);
    --g_openOutputs;
}

std::unique_ptr<AudioOutput> AudioOutput::Open(int rate, int channels, std::string* error) {
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = BufferFramesFor(rate);
    wanted.callback = nullptr; // samples are queued
    SDL_AudioSpec obtained{};
    std::unique_ptr<AudioOutput> output;
    {
        std::lock_guard guard(SdlLock());
        // No changes allowed: SDL converts our format to the hardware's itself.
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device == 0) {
            *error = SDL_GetError();
            return nullptr;
        }
        ++g_openOutputs;
        output.reset(new AudioOutput(device, rate, channels, obtained.samples));
    }
    return output;
}

int AudioOutput::OpenCount() {
    std::lock_guard guard(SdlLock());
    return g_openOutputs;
}

bool AudioOutput::Queue(const std::int16_t* samples, std::size_t frames) {
    const std::size_t bytes = frames * static_cast<std::size_t>(m_channels) * sizeof(std::int16_t);
    return SDL_QueueAudio(m_device, samples, static_cast<Uint32>(bytes)) == 0;
}

std::int64_t AudioOutput::QueuedFrames() const {
    const std::size_t frameBytes = static_cast<std::size_t>(m_channels) * sizeof(std::int16_t);
    return static_cast<std::int64_t>(SDL_GetQueuedAudioSize(m_device) / frameBytes);
}

void AudioOutput::Resume() {
    if (m_held)
        SDL_UnlockAudioDevice(m_device);
    m_held = false;
    if (m_sdlPaused)
        SDL_PauseAudioDevice(m_device, 0);
    m_sdlPaused = false;
}

void AudioOutput::Hold() {
    if (m_held)
        return;
    // Held first, then unpaused: SDL's thread then waits on the lock instead of writing
    // silence.
    SDL_LockAudioDevice(m_device);
    m_held = true;
    if (m_sdlPaused)
        SDL_PauseAudioDevice(m_device, 0);
    m_sdlPaused = false;
}

void AudioOutput::Clear() {
    SDL_ClearQueuedAudio(m_device);
}

bool AudioOutput::Lost() const {
    return SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED;
}
