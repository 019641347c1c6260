// Which output the device uses: the audio server's whenever one answers, SDL's otherwise, or
// what LUMBRA_AUDIO forces; one line says which and why. With the server's output forced and
// no server there, an open fails as without an output, and works once a server runs.
#include "device_test_support.h"
#include "mcierror.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "pulse_server_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_linesLock;
std::vector<std::string> g_lines; // the device's log lines, guarded by g_linesLock

void Collect(QtMsgType /*type*/, const QMessageLogContext& context, const QString& message) {
    if (context.category && std::string(context.category) == "player.core.device") {
        std::lock_guard guard(g_linesLock);
        g_lines.push_back(message.toStdString());
    }
}

// The lines that tell which output is used.
std::vector<std::string> ChoiceLines() {
    std::lock_guard guard(g_linesLock);
    std::vector<std::string> lines;
    for (const std::string& line : g_lines) {
        if (line.starts_with("audio output: "))
            lines.push_back(line);
    }
    return lines;
}

struct ChoiceCase {
    const char* name;
    bool serverRuns;
    const char* forced; // LUMBRA_AUDIO, or null when not set
    const char* chosen; // how the line begins
    const char* why;    // what the line says after it
};

class DeviceChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(DeviceChoice, OneLineTellsTheOutputAndWhy) {
    const ChoiceCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PulseServer server;
    std::string error;
    if (c.serverRuns) {
        ASSERT_TRUE(server.Start(&error)) << error;
    }
    ScopedEnvironment nowhere(
        "PULSE_SERVER", c.serverRuns ? qgetenv("PULSE_SERVER")
                                     : "unix:" + dir.filePath(QStringLiteral("none")).toUtf8());
    std::unique_ptr<ScopedEnvironment> forced;
    if (c.forced)
        forced = std::make_unique<ScopedEnvironment>("LUMBRA_AUDIO", c.forced);
    else
        qunsetenv("LUMBRA_AUDIO");
    {
        std::lock_guard guard(g_linesLock);
        g_lines.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    {
        Mpg123MediaDevice device;
        ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("tone_short.mp3")), nullptr, 0, nullptr),
                  0);
    }
    qInstallMessageHandler(previous);
    const std::vector<std::string> lines = ChoiceLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines.front().starts_with(c.chosen)) << lines.front();
    EXPECT_NE(lines.front().find(c.why), std::string::npos) << lines.front();
}

INSTANTIATE_TEST_SUITE_P(
    Servers, DeviceChoice,
    testing::Values(
        ChoiceCase{"ServerAnswers", true, nullptr, "audio output: PulseAudio protocol", "answered"},
        ChoiceCase{"NoServer", false, nullptr, "audio output: SDL", "no PulseAudio-protocol"},
        ChoiceCase{"SdlForced", true, "sdl", "audio output: SDL", "LUMBRA_AUDIO=sdl"},
        ChoiceCase{"PulseForced", true, "pulse", "audio output: PulseAudio protocol",
                   "LUMBRA_AUDIO=pulse"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Forced to the server's output with no server: an open fails as without any output, and once a
// server runs the next open and play sound there.
TEST(DeviceWithoutServer, OpenFailsUntilAServerRuns) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray socket = dir.filePath(QStringLiteral("pulse.sock")).toUtf8();
    PulseServer server; // restores both variables at the end
    qputenv("PULSE_SERVER", "unix:" + socket);
    qputenv("LUMBRA_AUDIO", "pulse");
    Mpg123MediaDevice device;
    EXPECT_EQ(device.SendString(QuotedOpen(FixturePath("tone_short.mp3")), nullptr, 0, nullptr),
              mcierror::kCannotLoadDriver);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("tone_short.mp3")), nullptr, 0, nullptr), 0);
    NoticeRecorder window;
    ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
    const std::vector<std::int16_t> reference = WithoutSilence(DecodeFixture("tone_short.mp3"), 2);
    EXPECT_TRUE(WaitUntil([&] { return WithoutSilence(server.Recorded(), 2) == reference; }));
}

} // namespace
