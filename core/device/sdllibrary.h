#pragma once

#include <SDL.h>

#include <optional>
#include <string>

// SDL2's audio functions, taken from libSDL2 when the SDL output is first used. The player does
// not link SDL2: where the audio server's output plays, the library and what it pulls in (ALSA,
// the X, Wayland and DRM client libraries) are never loaded.
struct SdlLibrary {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_TLSCleanup) TLSCleanup;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_QueueAudio) QueueAudio;
    decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize;
    decltype(&SDL_ClearQueuedAudio) ClearQueuedAudio;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;
};

// The installed libSDL2, loaded by the first call from any thread that finds it and kept for the
// process's life (SDL's threads and handlers outlive any output). Null, with the reason in
// *error, when it cannot be loaded or lacks a function; a later call tries again.
const SdlLibrary* LoadSdlLibrary(std::string* error);
// The functions of the library of the given file name, loaded now (and never unloaded).
std::optional<SdlLibrary> LoadSdlLibraryFrom(const char* fileName, std::string* error);
// The library if it has been loaded, else null; never loads it.
const SdlLibrary* LoadedSdlLibrary();
