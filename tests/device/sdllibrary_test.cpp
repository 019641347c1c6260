// SDL2 is loaded only by the fallback output: a device playing on the audio server's output
// never maps the library, a device on SDL's output does; a library that cannot be loaded is a
// clear reason, not a crash.
#include "device_test_support.h"
#include "mpg123mediadevice.h"
#include "pulse_server_support.h"
#include "sdllibrary.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace {

bool SdlMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libSDL2");
}

void PlayToTheEnd() {
    Mpg123MediaDevice device;
    PlayFixtureToTheEnd(device, "tone_short.mp3");
}

// One test, in this order: once SDL is loaded it stays for the process's life.
TEST(SdlLibrary, LoadedOnlyWhenTheFallbackOutputIsUsed) {
    ASSERT_FALSE(SdlMapped()) << "SDL2 is linked into the player";
    {
        PulseServer server; // asks for the server's output while it lives
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        PlayToTheEnd();
        EXPECT_FALSE(SdlMapped());
    }
    ScopedEnvironment sdl("LUMBRA_AUDIO", "sdl");
    PlayToTheEnd();
    EXPECT_TRUE(SdlMapped());
}

TEST(SdlLibrary, OneThatCannotBeLoadedGivesTheReason) {
    std::string error;
    EXPECT_FALSE(LoadSdlLibraryFrom("libno-such-sdl-2.0.so.0", &error).has_value());
    EXPECT_TRUE(error.starts_with("cannot load SDL2 (libno-such-sdl-2.0.so.0): ")) << error;
    EXPECT_NE(error.find("libno-such-sdl-2.0.so.0: cannot open shared object file"),
              std::string::npos)
        << error;
}

} // namespace
