#include "audiooutput.h"

#include <SDL.h>

#include <mutex>

namespace {

std::mutex& SdlLock() {
    static std::mutex lock;
    return lock;
}

constexpr Uint16 kBufferFrames = 2048;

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
    std::lock_guard guard(SdlLock());
    SDL_CloseAudioDevice(m_device);
}

std::unique_ptr<AudioOutput> AudioOutput::Open(int rate, int channels, std::string* error) {
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = kBufferFrames;
    wanted.callback = nullptr; // samples are queued
    SDL_AudioSpec obtained{};
    std::lock_guard guard(SdlLock());
    // No changes allowed: SDL converts our format to the hardware's itself.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<AudioOutput>(new AudioOutput(device, rate, channels, obtained.samples));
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
    SDL_PauseAudioDevice(m_device, 0);
}

void AudioOutput::PauseAndClear() {
    SDL_PauseAudioDevice(m_device, 1);
    SDL_ClearQueuedAudio(m_device);
}
