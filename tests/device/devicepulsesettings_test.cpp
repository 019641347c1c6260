// The player's libpulse settings on a real PulseAudio server: the user's own settings still
// apply, the samples go over the socket rather than through shared memory, and every one of
// them is heard.
#include "device_test_support.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "pulse_server_support.h"
#include "pulseclientconfig.h"
#include "recording.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <vector>

namespace {

bool MapsSharedMemoryOfLibpulse() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("memfd:pulseaudio") != std::string::npos ||
            line.find("/dev/shm/pulse-shm-") != std::string::npos)
            return true;
    }
    return false;
}

// Only the user's client.conf names the server: PULSE_SERVER is unset for the test.
TEST(DevicePulseSettings, TheUsersServerSettingHoldsAndNoSharedMemoryIsUsed) {
    PulseServer server;
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    const QByteArray address = qgetenv("PULSE_SERVER");
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("pulse")));
    std::ofstream(
        QFile::encodeName(config.path() + QStringLiteral("/pulse/client.conf")).toStdString())
        << "default-server = " << address.toStdString() << "\n";
    ScopedEnvironment configHome("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    ScopedEnvironment clientConfig("PULSE_CLIENTCONFIG", QByteArray());
    qunsetenv("PULSE_CLIENTCONFIG");
    qunsetenv("PULSE_SERVER"); // the server restores it
    ASSERT_TRUE(pulseclientconfig::UseWithoutSharedMemory());

    const std::vector<std::int16_t> reference = WithoutSilence(DecodeFixture("tone_short.mp3"), 2);
    Mpg123MediaDevice device;
    ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("tone_short.mp3")), nullptr, 0, nullptr), 0);
    NoticeRecorder window;
    ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
    EXPECT_FALSE(MapsSharedMemoryOfLibpulse());
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
    std::vector<std::int16_t> heard;
    ASSERT_TRUE(WaitUntil([&] {
        heard = WithoutSilence(server.Recorded(), 2);
        return heard.size() >= reference.size();
    }));
    EXPECT_TRUE(heard == reference) << heard.size() << " samples heard of " << reference.size();
}

} // namespace
