// The two ways of sending commands, the open command's quoting, and opening a track.
#include "coretestbed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct QuotingCase {
    const char* path;
    const char* command;
};

// A quote within the path is doubled and the whole is then wrapped in a pair of quotes: a path of
// one quote mark gives two inside and two around, four in a row. Words such as alias, notify and
// wait need no change, since inside the quotes they are part of the path.
const QuotingCase kQuotingCases[] = {
    {"/m/a.mp3", "open \"/m/a.mp3\" type MPEGVideo alias mp_dev"},
    {"/m/my song.mp3", "open \"/m/my song.mp3\" type MPEGVideo alias mp_dev"},
    {"/m/say \"hi\".mp3", "open \"/m/say \"\"hi\"\".mp3\" type MPEGVideo alias mp_dev"},
    {"\"", "open \"\"\"\" type MPEGVideo alias mp_dev"},
    {"/m/x alias y notify wait.mp3",
     "open \"/m/x alias y notify wait.mp3\" type MPEGVideo alias mp_dev"},
    {"/m/曲.mp3", "open \"/m/曲.mp3\" type MPEGVideo alias mp_dev"},
    // 日本 in Shift-JIS: not UTF-8, sent as the very bytes.
    {"/m/\x93\xfa\x96\x7b.mp3", "open \"/m/\x93\xfa\x96\x7b.mp3\" type MPEGVideo alias mp_dev"},
    {"", "open \"\" type MPEGVideo alias mp_dev"},
};

TEST(OpenCommandTest, QuotesThePathAndDoublesItsQuotes) {
    for (const QuotingCase& c : kQuotingCases)
        EXPECT_EQ(PlayerCore::OpenCommand(QByteArray(c.path)), c.command) << c.path;
}

TEST(DeviceSendTest, PlainSendHasNoReplyAndNoWindow) {
    CoreTestbed bed;
    // A result set for a command makes the device answer with it, so both ways of sending must
    // hand back the 263. The play command has none set and gives 0.
    bed.device.SetResult("stop mp_dev", 263);
    EXPECT_EQ(bed.core.PlainSend("stop mp_dev"), 263);
    EXPECT_EQ(bed.core.SendDeviceCommand("stop mp_dev"), 263);
    EXPECT_EQ(bed.core.SendDeviceCommand("play mp_dev notify"), 0);
    // Sent() derives the prefix from the reply flag, the reply length and the window, and writes
    // "odd" for any other mix, so this one comparison checks those arguments too. Refused commands
    // are recorded like the others.
    EXPECT_EQ(bed.Sent(), (std::vector<std::string>{"plain stop mp_dev", "notify stop mp_dev",
                                                    "notify play mp_dev notify"}));
}

struct OpenCase {
    const char* name;
    bool openedBefore;   // a track was opened before this one
    const char* failing; // the command the device refuses, or null
    bool result;
    // A refused command still appears here; the list ends with it unless the refusal is ignored,
    // as that of close is.
    std::vector<std::string> sent;
    std::vector<std::string> titles;
    const char* openedPath; // afterwards
    std::vector<std::string> messages;
};

const std::string kStop = "plain stop mp_dev";
const std::string kClose = "plain close mp_dev";
const std::string kCap = "notify capability mp_dev can play wait";
const std::string kOpenSong = "notify open \"/m/my song.mp3\" type MPEGVideo alias mp_dev";

// clang-format off
// The title after an open names the current entry, set by the play that opens it: none before
// the first play, "old" after the play of old.mp3. An open that fails has stopped and closed
// old.mp3: the title says so.
const OpenCase kOpenCases[] = {
    {"First", false, nullptr, true, {kStop, kOpenSong, kCap}, {"Lum-Bra♪-"},
     "/m/my song.mp3", {}},
    {"Again", true, nullptr, true, {kStop, kClose, kOpenSong, kCap}, {"Lum-Bra♪-old"},
     "/m/my song.mp3", {}},
    {"CloseRefusedIsIgnored", true, "close mp_dev", true, {kStop, kClose, kOpenSong, kCap},
     {"Lum-Bra♪-old"}, "/m/my song.mp3", {}},
    {"OpenRefused", true, "open \"/m/my song.mp3\" type MPEGVideo alias mp_dev", false,
     {kStop, kClose, kOpenSong}, {"Lum-Bra♪-old-STOP"}, "/m/old.mp3",
     {"/m/my song.mp3が読み込めません|ファイルが読み込めません"}},
    {"CapabilityRefused", true, "capability mp_dev can play wait", false,
     {kStop, kClose, kOpenSong, kCap}, {"Lum-Bra♪-old-STOP"}, "/m/old.mp3",
     {"wait de error|wait de error"}},
};
// clang-format on

TEST(OpenTrackTest, StopsClosesOpensAndQueries) {
    for (const OpenCase& c : kOpenCases) {
        CoreTestbed bed;
        if (c.openedBefore) {
            // Played: "old" is the current name, "/m/old.mp3" the open file.
            bed.core.AddTrack(QStringLiteral("old.mp3"), QStringLiteral("/m/old.mp3"));
            bed.core.PlayEntry(0);
        }
        bed.Forget();
        // The refusal must come after the play above, or a refused capability would keep old.mp3
        // from opening and the case would start from the wrong state.
        if (c.failing != nullptr)
            bed.device.SetResult(c.failing, 275);
        EXPECT_EQ(bed.core.OpenTrack(QByteArray("/m/my song.mp3")), c.result) << c.name;
        EXPECT_EQ(bed.Sent(), c.sent) << c.name;
        EXPECT_EQ(bed.Titles(), c.titles) << c.name;
        // The path changes only once the capability query has succeeded, so both refusals leave
        // /m/old.mp3 here although that file has been closed.
        EXPECT_EQ(bed.core.OpenedPath().toStdString(), c.openedPath) << c.name;
        EXPECT_EQ(bed.Messages(), c.messages) << c.name;
        // Stays 1 after a refused open too, and the next open then sends a close first.
        EXPECT_EQ(bed.core.DeviceOpened(), 1) << c.name;
    }
}

TEST(OpenTrackTest, TheMessageShowsTheWholePathAsGiven) {
    CoreTestbed bed;
    // Refuses by the start of the command, so the test need not spell out the doubled quotes.
    bed.device.SetPrefixResult("open ", 275);
    bed.core.OpenTrack(QByteArray("/m/say \"hi\" alias.mp3"));
    EXPECT_EQ(bed.Messages(),
              std::vector<std::string>{
                  "/m/say \"hi\" alias.mp3が読み込めません|ファイルが読み込めません"});
}

TEST(OpenTrackTest, TheMessageShowsANameThatIsNotUtf8WithReplacementCharacters) {
    CoreTestbed bed;
    bed.device.SetPrefixResult("open ", 275);
    bed.core.OpenTrack(QByteArray("/m/\x93\xfa\x96\x7b.mp3"));
    // The bytes 93, FA and 96 are each invalid in UTF-8 and give one replacement character apiece;
    // 7B is plain ASCII and shows as the brace.
    EXPECT_EQ(bed.Messages(), std::vector<std::string>{"/m/\uFFFD\uFFFD\uFFFD{.mp3が読み込めません|"
                                                       "ファイルが読み込めません"});
}

TEST(OpenTrackTest, AFailedFirstOpenStillClosesBeforeTheNext) {
    CoreTestbed bed;
    bed.device.SetPrefixResult("open ", 275);
    bed.core.OpenTrack(QByteArray("/m/a.mp3"));
    EXPECT_TRUE(bed.Titles().empty()) << "no track was open to show stopped";
    bed.device.ClearResults();
    bed.Forget();
    EXPECT_TRUE(bed.core.OpenTrack(QByteArray("/m/b.mp3")));
    EXPECT_EQ(bed.Sent(),
              (std::vector<std::string>{
                  kStop, kClose, "notify open \"/m/b.mp3\" type MPEGVideo alias mp_dev", kCap}));
}

} // namespace

namespace {

struct OpenErrorCase {
    int code;
    const char* message; // text|caption
};

// clang-format off
const OpenErrorCase kOpenErrorCases[] = {
    {262, "オーディオ出力を開けません。\nサウンドサーバーが動いているか確かめてください。|"
          "オーディオ出力を開けません"},
    {266, "オーディオ出力を開けません。\nサウンドサーバーが動いているか確かめてください。|"
          "オーディオ出力を開けません"},
    {275, "/m/a.mp3が読み込めません|ファイルが読み込めません"},
    {296, "/m/a.mp3が読み込めません|ファイルが読み込めません"},
    {263, "/m/a.mp3が読み込めません|ファイルが読み込めません"},
    {277, "/m/a.mp3が読み込めません|ファイルが読み込めません"},
};
// clang-format on

} // namespace

// An open refused for want of an audio output says so; any other refusal blames the file.
TEST(OpenTrackTest, NoAudioOutputIsSaidInsteadOfBlamingTheFile) {
    for (const OpenErrorCase& c : kOpenErrorCases) {
        SCOPED_TRACE(c.code);
        CoreTestbed bed;
        bed.device.SetResult("open \"/m/a.mp3\" type MPEGVideo alias mp_dev", c.code);
        EXPECT_FALSE(bed.core.OpenTrack(QByteArray("/m/a.mp3")));
        // Codes 262 and 266 lead to the output message, which leaves out the path; the other four
        // name the file, 263 and 277 included.
        EXPECT_EQ(bed.Messages(), std::vector<std::string>{c.message});
    }
}
