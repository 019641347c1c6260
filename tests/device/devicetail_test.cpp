// The last frames of a play on SDL's output when SDL's thread plays late, as on a busy machine:
// the tail is written to its last frame before the output is held or closed. The test makes the
// thread late by holding its device's lock for a while, as its own mixing takes that lock.
#include "device_test_support.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "pulse_server_support.h"
#include "recording.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

namespace {

// SDL2's own, taken from the library the device loaded.
using DeviceCall = void (*)(std::uint32_t);
using StatusCall = int (*)(std::uint32_t);
using ThreadCall = void (*)();
constexpr int kSdlAudioPaused = 2;          // SDL_AUDIO_PAUSED
constexpr std::uint32_t kFirstDeviceId = 2; // SDL numbers the outputs it opens from 2
constexpr std::uint32_t kLastDeviceId = 9;

struct Sdl {
    DeviceCall lock = nullptr;
    DeviceCall unlock = nullptr;
    StatusCall status = nullptr;
    ThreadCall endThread = nullptr; // frees what SDL keeps for the thread (the error text)
};

Sdl LoadedSdl() {
    Sdl sdl;
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return sdl;
    sdl.lock = reinterpret_cast<DeviceCall>(dlsym(library, "SDL_LockAudioDevice"));
    sdl.unlock = reinterpret_cast<DeviceCall>(dlsym(library, "SDL_UnlockAudioDevice"));
    sdl.status = reinterpret_cast<StatusCall>(dlsym(library, "SDL_GetAudioDeviceStatus"));
    sdl.endThread = reinterpret_cast<ThreadCall>(dlsym(library, "SDL_TLSCleanup"));
    return sdl;
}

// Holds every open output's lock on a thread of its own for a while: SDL's thread waits that
// long before it mixes again.
class LateSdlThread {
public:
    LateSdlThread(const Sdl& sdl, std::chrono::milliseconds late)
        : m_thread([this, sdl, late] {
              for (std::uint32_t id = kFirstDeviceId; id <= kLastDeviceId; ++id)
                  sdl.lock(id); // an id that is not open is passed over
              m_locked = true;
              std::this_thread::sleep_for(late);
              for (std::uint32_t id = kFirstDeviceId; id <= kLastDeviceId; ++id)
                  sdl.unlock(id);
              sdl.endThread(); // an id not open left an error text
          }) {
        while (!m_locked)
            std::this_thread::yield();
    }
    ~LateSdlThread() { m_thread.join(); }
    LateSdlThread(const LateSdlThread&) = delete;
    LateSdlThread& operator=(const LateSdlThread&) = delete;

private:
    std::atomic<bool> m_locked{false};
    std::thread m_thread;
};

struct TailCase {
    const char* name;
    bool closedAtOnce; // the device goes as the end is told, else once the pool held the output
};

void PrintTo(const TailCase& c, std::ostream* out) {
    *out << c.name;
}

class DeviceTail : public testing::TestWithParam<TailCase> {};

TEST_P(DeviceTail, AllOfTheTailIsWrittenWhenSdlsThreadIsLate) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("out.raw"));
    const std::vector<std::int16_t> reference = WithoutSilence(DecodeFixture("tone_short.mp3"), 2);
    ASSERT_FALSE(reference.empty());
    {
        ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        ScopedEnvironment file("SDL_DISKAUDIOFILE", QFile::encodeName(output));
        auto device = std::make_unique<Mpg123MediaDevice>();
        ASSERT_EQ(
            device->SendString(QuotedOpen(FixturePath("tone_short.mp3")), nullptr, 0, nullptr), 0);
        NoticeRecorder window;
        ASSERT_EQ(device->SendString("play mp_dev notify", nullptr, 0, &window), 0);
        ASSERT_TRUE(window.WaitForNotices(1));
        EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
        const Sdl sdl = LoadedSdl();
        ASSERT_TRUE(sdl.lock && sdl.unlock && sdl.status && sdl.endThread);
        // Late by less than a tail lasts (a fifth of a second), and by far less than the worker
        // waits for one.
        const LateSdlThread late(sdl, std::chrono::milliseconds(150));
        if (!GetParam().closedAtOnce) {
            // The tail has played once the pool holds the output: SDL pauses it.
            EXPECT_TRUE(WaitUntil([&] {
                for (std::uint32_t id = kFirstDeviceId; id <= kLastDeviceId; ++id) {
                    if (sdl.status(id) == kSdlAudioPaused)
                        return true;
                }
                return false;
            }));
        }
        device.reset();
    }
    const std::vector<std::int16_t> heard =
        WithoutSilence(Recording::Read(output, 2, 44100).samples, 2);
    EXPECT_TRUE(heard == reference) << heard.size() << " samples written of " << reference.size();
}

INSTANTIATE_TEST_SUITE_P(Ends, DeviceTail,
                         testing::Values(TailCase{"ClosedAtOnce", true},
                                         TailCase{"HeldByThePool", false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

} // namespace
