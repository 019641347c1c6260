/*
 * Opens the SDL2 shared library at run time and looks up its functions by name into a table.
 * LoadSdlLibrary keeps one such table behind a mutex and publishes its address through an atomic
 * pointer. LoadedSdlLibrary reads that pointer without taking the mutex, so asking never waits for
 * a load in progress.
 */
#include "sdllibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <optional>

namespace {

// The runtime library's name: what the libsdl2-2.0-0 package installs.
constexpr const char* kSdlLibraryName = "libSDL2-2.0.so.0";

// Set by LoadSdlLibrary alone: a table taken straight from LoadSdlLibraryFrom does not show up
// here.
std::atomic<const SdlLibrary*> g_loaded{nullptr};

template <typename Function>
bool Resolve(void* handle, const char* name, Function* function, std::string* error) {
    *function = reinterpret_cast<Function>(dlsym(handle, name));
    if (*function == nullptr)
        *error = std::string("no ") + name + " in SDL2";
    return *function != nullptr;
}

} // namespace

std::optional<SdlLibrary> LoadSdlLibraryFrom(const char* fileName, std::string* error) {
    // RTLD_NOW makes unresolved symbols fail here instead of at some later call; RTLD_LOCAL keeps
    // SDL's symbols from resolving those of libraries loaded afterwards.
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror() clears its message when read, so it is called once and the result kept.
        const char* reason = dlerror();
        *error = std::string("cannot load SDL2 (") + fileName + "): " + (reason ? reason : "");
        return std::nullopt;
    }
    SdlLibrary library{};
    // The chain stops at the first function that is not found, so *error names that one.
    const bool complete =
        Resolve(handle, "SDL_SetHint", &library.SetHint, error) &&
        Resolve(handle, "SDL_InitSubSystem", &library.InitSubSystem, error) &&
        Resolve(handle, "SDL_QuitSubSystem", &library.QuitSubSystem, error) &&
        Resolve(handle, "SDL_GetError", &library.GetError, error) &&
        Resolve(handle, "SDL_TLSCleanup", &library.TLSCleanup, error) &&
        Resolve(handle, "SDL_OpenAudioDevice", &library.OpenAudioDevice, error) &&
        Resolve(handle, "SDL_CloseAudioDevice", &library.CloseAudioDevice, error) &&
        Resolve(handle, "SDL_QueueAudio", &library.QueueAudio, error) &&
        Resolve(handle, "SDL_GetQueuedAudioSize", &library.GetQueuedAudioSize, error) &&
        Resolve(handle, "SDL_ClearQueuedAudio", &library.ClearQueuedAudio, error) &&
        Resolve(handle, "SDL_PauseAudioDevice", &library.PauseAudioDevice, error) &&
        Resolve(handle, "SDL_GetAudioDeviceStatus", &library.GetAudioDeviceStatus, error);
    if (!complete) {
        // No pointer into the library has been handed out yet, so it can be closed. On success the
        // handle stays open, since the table points into it.
        dlclose(handle);
        return std::nullopt;
    }
    return library;
}

const SdlLibrary* LoadSdlLibrary(std::string* error) {
    static std::mutex lock;
    static std::optional<SdlLibrary> library;
    std::lock_guard guard(lock);
    if (!library) {
        library = LoadSdlLibraryFrom(kSdlLibraryName, error);
        if (!library)
            return nullptr;
        // The address stays good because the static optional is not assigned again once it is
        // filled.
        g_loaded.store(&*library);
    }
    return &*library;
}

const SdlLibrary* LoadedSdlLibrary() {
    return g_loaded.load();
}
