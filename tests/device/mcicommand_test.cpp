// The command language: which strings the device accepts, what they mean, and the codes of
// the ones it refuses.
#include "devicecommands.h"
#include "mcicommand.h"
#include "mcierror.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The command an accepted open must parse into. The alias is given in lower case, since that is
// how the parser hands it back, and notify is false because an open takes no such word.
MciCommand Open(std::string path, std::string alias = "mp_dev") {
    return MciCommand{MciVerb::Open, std::move(alias), std::move(path), false};
}

// The command for a verb that names only the alias: the path stays empty, and Status and SeekTo
// below fill in the one field their verb adds.
MciCommand OnAlias(MciVerb verb, bool notify = false) {
    return MciCommand{verb, "mp_dev", {}, notify};
}

MciCommand Status(MciStatusItem item) {
    MciCommand command = OnAlias(MciVerb::Status);
    command.item = item;
    return command;
}

// The position is a 64-bit count because the longest seek accepted, 1000000000000, does not fit in
// 32 bits.
MciCommand SeekTo(std::int64_t milliseconds) {
    MciCommand command = OnAlias(MciVerb::Seek);
    command.milliseconds = milliseconds;
    return command;
}

// One row of the accepted table. It holds no error code, as the test asks for 0 on every row.
struct Accepted {
    std::string text;
    MciCommand expected;
};

// One row of the refused table. The text is a std::string so that a row can carry a zero byte:
// "stop mp_dev", the zero and " notify" make 11 + 1 + 7 = 19 characters, and a plain C string
// would end after the alias and look like a valid stop.
struct Refused {
    std::string text;
    int error;
};

// Two fixture classes, since each table is instantiated for a suite of its own with its own row
// type.
class AcceptedCommand : public testing::TestWithParam<Accepted> {};
class RefusedCommand : public testing::TestWithParam<Refused> {};

// The error is checked along with the command, so a text that is refused cannot pass on the
// strength of its fields alone.
TEST_P(AcceptedCommand, ParsesIntoItsMeaning) {
    const MciParseResult result = ParseMciCommand(GetParam().text);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.command, GetParam().expected);
}

// Looks at the code only: what the command holds after a refusal is left open.
TEST_P(RefusedCommand, AnswersWithItsCode) {
    EXPECT_EQ(ParseMciCommand(GetParam().text).error, GetParam().error);
}

// Inside quotes a doubled quote stands for one, so "/m/end""" is the path /m/end" and then the
// closing quote, while blanks and keywords there are plain path text. Keywords match in any case
// and aliases come back in lower case. A trailing "wait" is accepted after capability, status and
// seek but leaves no trace in the expected command; "notify" does, on a play. Leading zeros do not
// change a seek's value: 007 means 7.
INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedCommand,
    testing::Values(
        Accepted{"open /music/a.mp3 type MPEGVideo alias mp_dev", Open("/music/a.mp3")},
        Accepted{"open \"/music/a b.mp3\" type MPEGVideo alias mp_dev", Open("/music/a b.mp3")},
        Accepted{"open \"/m/say \"\"hi\"\".mp3\" type MPEGVideo alias mp_dev",
                 Open("/m/say \"hi\".mp3")},
        Accepted{"open \"/m/end\"\"\" type MPEGVideo alias mp_dev", Open("/m/end\"")},
        Accepted{"open \"\"\"lead.mp3\" type MPEGVideo alias mp_dev", Open("\"lead.mp3")},
        Accepted{"open \"/m/x alias other notify.mp3\" type MPEGVideo alias mp_dev",
                 Open("/m/x alias other notify.mp3")},
        Accepted{"open \"/m/a type MPEGVideo alias other\" type MPEGVideo alias mp_dev",
                 Open("/m/a type MPEGVideo alias other")},
        Accepted{"open \"/m/trailing blank \" type MPEGVideo alias mp_dev",
                 Open("/m/trailing blank ")},
        Accepted{"open \"/音楽/日本語の曲.mp3\" type MPEGVideo alias mp_dev",
                 Open("/音楽/日本語の曲.mp3")},
        Accepted{"open /音楽/曲.mp3 type MPEGVideo alias mp_dev", Open("/音楽/曲.mp3")},
        Accepted{"open type type MPEGVideo alias mp_dev", Open("type")},
        Accepted{"OPEN /a.mp3 TYPE mpegvideo ALIAS MP_Dev", Open("/a.mp3")},
        Accepted{"open /a.mp3 type MPEGVideo alias second", Open("/a.mp3", "second")},
        Accepted{"close mp_dev", OnAlias(MciVerb::Close)},
        Accepted{"stop mp_dev", OnAlias(MciVerb::Stop)},
        Accepted{"play mp_dev", OnAlias(MciVerb::Play)},
        Accepted{"play mp_dev notify", OnAlias(MciVerb::Play, true)},
        Accepted{"Play MP_DEV Notify", OnAlias(MciVerb::Play, true)},
        Accepted{"capability mp_dev can play wait", OnAlias(MciVerb::Capability)},
        Accepted{"capability mp_dev can play", OnAlias(MciVerb::Capability)},
        Accepted{"status mp_dev position", Status(MciStatusItem::Position)},
        Accepted{"status mp_dev length", Status(MciStatusItem::Length)},
        Accepted{"STATUS Mp_Dev LENGTH wait", Status(MciStatusItem::Length)},
        Accepted{"seek mp_dev to 0", SeekTo(0)}, Accepted{"seek mp_dev to 12345", SeekTo(12345)},
        Accepted{"seek mp_dev to 007", SeekTo(7)},
        Accepted{"Seek MP_DEV To 999999999999 wait", SeekTo(999'999'999'999)},
        // The longest seek: a million million milliseconds; one more is refused below.
        Accepted{"seek mp_dev to 1000000000000", SeekTo(1'000'000'000'000)},
        Accepted{"seek mp_dev to 0999999999999", SeekTo(999'999'999'999)},
        // The longest alias: 64 characters, and 63; 65 are refused below.
        Accepted{
            "open /a.mp3 type MPEGVideo alias "
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
            Open("/a.mp3", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")},
        Accepted{
            "open /a.mp3 type MPEGVideo alias "
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
            Open("/a.mp3", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")}));

// The code tells what went wrong. A verb with nothing after it lacks its device name, except open,
// which lacks a parameter; a known verb whose next part is absent also lacks a parameter. Words
// are parted by exactly one blank, so a doubled or trailing blank is mostly an unrecognized
// keyword, but a leading one makes the verb unknown. A well-formed request for something not
// offered, such as "can eject" or "mode", is an unsupported function. Seek takes digits only, and
// its limit is on the value: 00001000000000001 is one too many despite its zeros.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedCommand,
    testing::Values(
        Refused{"", mcierror::kMissingCommandString},
        // The start-up probe and opens without a file.
        Refused{"open type MPEGVideo alias mp_dev", mcierror::kMissingParameter},
        Refused{"open  type MPEGVideo alias mp_dev", mcierror::kMissingParameter},
        Refused{"open \"\" type MPEGVideo alias mp_dev", mcierror::kMissingParameter},
        Refused{"open", mcierror::kMissingParameter},
        // A bare path ends at its blank, and a quote cannot be part of it.
        Refused{"open /m/a b.mp3 type MPEGVideo alias mp_dev", mcierror::kUnrecognizedKeyword},
        Refused{"open /m/a\"b.mp3 type MPEGVideo alias mp_dev", mcierror::kUnrecognizedKeyword},
        Refused{"open \"/m/a.mp3 type MPEGVideo alias mp_dev", mcierror::kUnrecognizedKeyword},
        Refused{"open \"/m/a\"b.mp3\" type MPEGVideo alias mp_dev", mcierror::kUnrecognizedKeyword},
        Refused{"open \"/m/a.mp3\"type MPEGVideo alias mp_dev", mcierror::kUnrecognizedKeyword},
        // The rest of an open is exactly "type MPEGVideo alias <alias>".
        Refused{"open /a.mp3 type WaveAudio alias mp_dev", mcierror::kInvalidDeviceName},
        Refused{"open /a.mp3 type MPEGVideo alias mp_dev notify", mcierror::kUnrecognizedKeyword},
        Refused{"open /a.mp3 type MPEGVideo alias", mcierror::kUnrecognizedKeyword},
        Refused{"open /a.mp3 type MPEGVideo alias  mp_dev", mcierror::kUnrecognizedKeyword},
        Refused{"open /a.mp3 alias mp_dev type MPEGVideo", mcierror::kUnrecognizedKeyword},
        Refused{"open /a.mp3 alias mp_dev", mcierror::kUnrecognizedKeyword},
        Refused{"open /a.mp3", mcierror::kUnrecognizedKeyword},
        Refused{"open /a.mp3 type MPEGVideo alias mp\"dev", mcierror::kUnrecognizedKeyword},
        Refused{"open /a.mp3 type MPEGVideo alias "
                "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                mcierror::kUnrecognizedKeyword},
        Refused{"play aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                mcierror::kUnrecognizedKeyword},
        // Unknown verbs.
        Refused{"eject mp_dev", mcierror::kUnrecognizedCommand},
        Refused{"pause mp_dev", mcierror::kUnrecognizedCommand},
        Refused{" stop mp_dev", mcierror::kUnrecognizedCommand},
        Refused{"opening /a.mp3 type MPEGVideo alias mp_dev", mcierror::kUnrecognizedCommand},
        // Missing, extra or unknown words.
        Refused{"play", mcierror::kMissingDeviceName},
        Refused{"close", mcierror::kMissingDeviceName},
        Refused{"play mp_dev  notify", mcierror::kUnrecognizedKeyword},
        Refused{"play mp_dev notify notify", mcierror::kUnrecognizedKeyword},
        Refused{"play mp_dev wait", mcierror::kUnrecognizedKeyword},
        Refused{"play mp_dev from 0", mcierror::kUnrecognizedKeyword},
        Refused{"stop mp_dev notify", mcierror::kUnrecognizedKeyword},
        Refused{"stop mp_dev ", mcierror::kUnrecognizedKeyword},
        Refused{"close mp_dev extra", mcierror::kUnrecognizedKeyword},
        Refused{"capability mp_dev", mcierror::kMissingParameter},
        Refused{"capability mp_dev can eject", mcierror::kUnsupportedFunction},
        Refused{"capability mp_dev can play wait wait", mcierror::kUnrecognizedKeyword},
        Refused{std::string("stop mp_dev\0 notify", 19), mcierror::kUnrecognizedKeyword},
        // Where the play stands, and moving it.
        Refused{"status", mcierror::kMissingDeviceName},
        Refused{"status mp_dev", mcierror::kMissingParameter},
        Refused{"status mp_dev mode", mcierror::kUnsupportedFunction},
        Refused{"status mp_dev position notify", mcierror::kUnrecognizedKeyword},
        Refused{"status mp_dev length wait wait", mcierror::kUnrecognizedKeyword},
        Refused{"status mp_dev  position", mcierror::kUnrecognizedKeyword},
        Refused{"status mp\"dev position", mcierror::kUnrecognizedKeyword},
        Refused{"seek", mcierror::kMissingDeviceName},
        Refused{"seek mp_dev", mcierror::kMissingParameter},
        Refused{"seek mp_dev to", mcierror::kMissingParameter},
        Refused{"seek mp_dev from 10", mcierror::kUnrecognizedKeyword},
        Refused{"seek mp_dev to -5", mcierror::kBadInteger},
        Refused{"seek mp_dev to +5", mcierror::kBadInteger},
        Refused{"seek mp_dev to 1.5", mcierror::kBadInteger},
        Refused{"seek mp_dev to 10ms", mcierror::kBadInteger},
        Refused{"seek mp_dev to end", mcierror::kBadInteger},
        Refused{"seek mp_dev to 1000000000001", mcierror::kBadInteger},
        Refused{"seek mp_dev to 00001000000000001", mcierror::kBadInteger},
        Refused{"seek mp_dev to 99999999999999999999999", mcierror::kBadInteger},
        Refused{"seek mp_dev to 10 notify", mcierror::kUnrecognizedKeyword},
        Refused{"seek mp_dev to 10 ", mcierror::kUnrecognizedKeyword}));

// The texts the player sends for the position, the length and a seek, and what they mean.
TEST(MciPlayerCommands, PositionLengthAndSeekAreTheDevicesOwn) {
    // The wording is pinned first and its meaning after, so a change to either the player's texts
    // or the parser shows up here.
    EXPECT_STREQ(devicecmd::kStatusPosition, "status mp_dev position");
    EXPECT_STREQ(devicecmd::kStatusLength, "status mp_dev length");
    // The prefix must end in a blank, because the digits are appended to it directly.
    EXPECT_STREQ(devicecmd::kSeekPrefix, "seek mp_dev to ");
    EXPECT_EQ(ParseMciCommand(devicecmd::kStatusPosition).command, Status(MciStatusItem::Position));
    EXPECT_EQ(ParseMciCommand(devicecmd::kStatusLength).command, Status(MciStatusItem::Length));
    // Built by appending the number to the prefix, giving "seek mp_dev to 1500".
    const MciParseResult seek = ParseMciCommand(std::string(devicecmd::kSeekPrefix) + "1500");
    EXPECT_EQ(seek.error, 0);
    EXPECT_EQ(seek.command, SeekTo(1500));
}

// Aliases are compared in their normalized form, so MP_Dev and mp_dev name the same open file.
TEST(MciAlias, ComparesWithoutCase) {
    EXPECT_EQ(NormalizeMciAlias("MP_Dev"), "mp_dev");
    // An alias that cannot be used gives an empty string rather than an error, so a caller has to
    // treat empty as "no such alias"; a blank is refused because it parts the words of a command.
    EXPECT_EQ(NormalizeMciAlias("has blank"), "");
    EXPECT_EQ(NormalizeMciAlias(""), "");
}

} // namespace
