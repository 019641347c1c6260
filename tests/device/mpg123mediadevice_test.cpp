// The real device on real fixtures (SDL's dummy driver): opening, the capability reply,
// completion notices and their codes, pause and resume, aliases, and destruction.
#include "device_test_support.h"
#include "devicetestaccess.h"
#include "mcierror.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr std::int64_t kSomeMs = 100;
constexpr std::int64_t kShortToneMs = 300; // tone_short

// GoogleTest builds a new fixture object for each test, so a test starts with no alias open and
// can use mp_dev again without closing it first.
class DeviceTest : public testing::Test {
protected:
    int Send(const std::string& command, QObject* window = nullptr) {
        std::string reply;
        return m_device.SendString(command, &reply, 255, window);
    }
    int OpenFixture(std::string_view name) { return Send(QuotedOpen(FixturePath(name))); }
    std::int64_t Position() { return PositionMs(m_device); }
    bool WaitForPosition(std::int64_t milliseconds) {
        return WaitUntil([&] { return Position() > milliseconds; });
    }

    // Recorders are locals of a test body and die before this member does, so a play still pending
    // at the end of a test has already lost its window when the device is destroyed.
    Mpg123MediaDevice m_device;
};

TEST_F(DeviceTest, PlayWithNotifyEndsWithSuccessOnTheGuiThread) {
    ASSERT_EQ(OpenFixture("tone_short.mp3"), 0);
    NoticeRecorder window;
    ASSERT_EQ(Send("play mp_dev notify", &window), 0);
    ASSERT_TRUE(window.WaitForNotices(1));
    // The wait ends at the first notice. Draining the queue lets a repeated one arrive too, or the
    // size check below would prove little.
    DrainEvents();
    ASSERT_EQ(window.Notices().size(), 1u);
    EXPECT_EQ(window.Notices()[0].code, mcinotify::kSuccessful);
    EXPECT_GT(window.Notices()[0].deviceId, 0);
    EXPECT_TRUE(window.Notices()[0].onOwnThread);
    // 300 * 9 / 10 is 270, so the position may fall 30 ms short of the nominal length.
    EXPECT_GE(Position(), kShortToneMs * 9 / 10); // played to the end
}

TEST_F(DeviceTest, CapabilityAnswersTrueWithinTheReplyLength) {
    ASSERT_EQ(OpenFixture("tone_short.mp3"), 0);
    struct Case {
        int replyLength;
        int error;
        std::string reply;
    };
    // The reply needs room for its terminator: "true" takes 4 characters plus 1, so a length of 5
    // succeeds and 4 overflows. A refused call also has to empty the reply.
    for (const Case& c :
         {Case{255, 0, "true"}, Case{5, 0, "true"}, Case{4, mcierror::kParamOverflow, ""},
          Case{0, mcierror::kParamOverflow, ""}}) {
        std::string reply = "stale";
        EXPECT_EQ(
            m_device.SendString("capability mp_dev can play wait", &reply, c.replyLength, nullptr),
            c.error)
            << c.replyLength;
        EXPECT_EQ(reply, c.reply) << c.replyLength;
    }
    EXPECT_EQ(m_device.SendString("capability mp_dev can play wait", nullptr, 0, nullptr), 0);
}

TEST_F(DeviceTest, StopPausesAndPlayContinuesFromThere) {
    ASSERT_EQ(OpenFixture("tone_long.mp3"), 0);
    NoticeRecorder first;
    ASSERT_EQ(Send("play mp_dev notify", &first), 0);
    ASSERT_TRUE(WaitForPosition(kSomeMs));
    ASSERT_EQ(Send("stop mp_dev"), 0);
    const std::int64_t paused = Position();
    EXPECT_GT(paused, kSomeMs);
    ASSERT_TRUE(first.WaitForNotices(1));
    EXPECT_EQ(first.Codes(), std::vector<int>{mcinotify::kAborted});
    EXPECT_EQ(Position(), paused); // a stopped device stays where it is

    NoticeRecorder second;
    ASSERT_EQ(Send("play mp_dev notify", &second), 0);
    // Checked straight after the play, since the wait below would also be met by a play that went
    // back to 0 and ran on. With a pause at 130 ms, that wait lasts until the position is past
    // 230.
    EXPECT_GE(Position(), paused); // never back to the start
    ASSERT_TRUE(WaitForPosition(paused + kSomeMs));
    ASSERT_EQ(Send("stop mp_dev"), 0);
    ASSERT_TRUE(second.WaitForNotices(1));
    EXPECT_EQ(second.Codes(), std::vector<int>{mcinotify::kAborted});
}

TEST_F(DeviceTest, StopCloseAndANewOpenStartAtTheBeginning) {
    ASSERT_EQ(OpenFixture("tone_long.mp3"), 0);
    ASSERT_EQ(Send("play mp_dev"), 0);
    ASSERT_TRUE(WaitForPosition(kSomeMs));
    ASSERT_EQ(Send("stop mp_dev"), 0);
    ASSERT_EQ(Send("close mp_dev"), 0);
    EXPECT_EQ(Position(), -1);
    ASSERT_EQ(OpenFixture("tone_long.mp3"), 0);
    EXPECT_EQ(Position(), 0);
}

// What a later command does to a pending notify play.
TEST_F(DeviceTest, ALaterCommandAnswersThePendingPlay) {
    struct Case {
        std::string command;
        int code;
    };
    for (const Case& c :
         {Case{"play mp_dev notify", mcinotify::kSuperseded},
          Case{"play mp_dev", mcinotify::kAborted}, Case{"stop mp_dev", mcinotify::kAborted},
          Case{"close mp_dev", mcinotify::kAborted}}) {
        // The alias has to be free here, which the close at the end of each pass ensures; fresh
        // recorders keep the codes of one case out of the next.
        ASSERT_EQ(OpenFixture("tone_long.mp3"), 0);
        NoticeRecorder first;
        NoticeRecorder second;
        ASSERT_EQ(Send("play mp_dev notify", &first), 0);
        ASSERT_EQ(Send(c.command, &second), 0) << c.command;
        ASSERT_TRUE(first.WaitForNotices(1)) << c.command;
        // Not asserted, because after the close case the alias is already gone and this is
        // refused. In the superseding case it ends the second play, which must add nothing to the
        // first window.
        Send("close mp_dev");
        DrainEvents();
        EXPECT_EQ(first.Codes(), std::vector<int>{c.code}) << c.command;
    }
}

TEST_F(DeviceTest, ASupersededPlayNeverReportsItsEnd) {
    ASSERT_EQ(OpenFixture("tone_short.mp3"), 0);
    NoticeRecorder first;
    NoticeRecorder second;
    ASSERT_EQ(Send("play mp_dev notify", &first), 0);
    ASSERT_EQ(Send("play mp_dev notify", &second), 0);
    // Success for the second play means the track has reached its end, so an end reported for the
    // first play would show up in its window as well.
    ASSERT_TRUE(second.WaitForNotices(1));
    DrainEvents();
    EXPECT_EQ(first.Codes(), std::vector<int>{mcinotify::kSuperseded});
    EXPECT_EQ(second.Codes(), std::vector<int>{mcinotify::kSuccessful});
}

TEST_F(DeviceTest, PlayAtTheEndNotifiesSuccessAtOnce) {
    ASSERT_EQ(OpenFixture("tone_short.mp3"), 0);
    NoticeRecorder first;
    ASSERT_EQ(Send("play mp_dev notify", &first), 0);
    ASSERT_TRUE(first.WaitForNotices(1));
    const std::int64_t end = Position();
    NoticeRecorder again;
    ASSERT_EQ(Send("play mp_dev notify", &again), 0);
    ASSERT_TRUE(again.WaitForNotices(1));
    EXPECT_EQ(again.Codes(), std::vector<int>{mcinotify::kSuccessful});
    EXPECT_EQ(Position(), end);
}

TEST_F(DeviceTest, AnOpenAliasRefusesASecondOpen) {
    ASSERT_EQ(OpenFixture("tone_short.mp3"), 0);
    EXPECT_EQ(OpenFixture("tone_long.mp3"), mcierror::kDuplicateAlias);
    EXPECT_EQ(Send("open " + FixturePath("tone_long.mp3") + " type MPEGVideo alias MP_DEV"),
              mcierror::kDuplicateAlias); // aliases compare without case
    // Another alias is a device of its own.
    ASSERT_EQ(Send("open " + FixturePath("tone_long.mp3") + " type MPEGVideo alias second"), 0);
    EXPECT_EQ(PositionMs(m_device, "second"), 0);
    EXPECT_EQ(Send("close second"), 0);
    EXPECT_EQ(Send("close mp_dev"), 0);
}

TEST_F(DeviceTest, CloseFreesTheAliasForTheNextOpen) {
    ASSERT_EQ(OpenFixture("tone_short.mp3"), 0);
    EXPECT_EQ(Send("close mp_dev"), 0);
    EXPECT_EQ(Send("close mp_dev"), mcierror::kInvalidDeviceName);
    EXPECT_EQ(OpenFixture("tone_long.mp3"), 0);
}

TEST_F(DeviceTest, CommandsOnAnAliasThatIsNotOpenAreRefused) {
    ASSERT_EQ(OpenFixture("tone_short.mp3"), 0);
    // mp_dev stays open during the loop, so the refusal comes from the name and not from a device
    // with nothing open. A window is passed even so, to show that a refused notify play posts no
    // notice.
    for (const char* command : {"close other", "stop other", "play other", "play other notify",
                                "capability other can play wait"}) {
        NoticeRecorder window;
        EXPECT_EQ(Send(command, &window), mcierror::kInvalidDeviceName) << command;
        DrainEvents();
        EXPECT_TRUE(window.Notices().empty()) << command;
    }
    EXPECT_EQ(Send("close mp_dev"), 0);
    EXPECT_EQ(Send("stop mp_dev"), mcierror::kInvalidDeviceName);
    EXPECT_EQ(Send("play mp_dev notify"), mcierror::kInvalidDeviceName);
}

TEST_F(DeviceTest, TheStartUpProbeIsRefused) {
    // Neither command names a file; the second leaves a gap of two spaces where the name would
    // stand. Just a nonzero result is required, not a certain code.
    EXPECT_NE(Send("open type MPEGVideo alias mp_dev"), 0);
    EXPECT_NE(Send("open  type MPEGVideo alias mp_dev"), 0);
    EXPECT_EQ(Position(), -1); // nothing was opened
    EXPECT_EQ(OpenFixture("tone_short.mp3"), 0);
}

TEST_F(DeviceTest, ANotifyWindowDestroyedBeforeTheEndIsSkipped) {
    ASSERT_EQ(OpenFixture("tone_short.mp3"), 0);
    auto window = std::make_unique<NoticeRecorder>();
    ASSERT_EQ(Send("play mp_dev notify", window.get()), 0);
    window.reset();
    ASSERT_TRUE(WaitForPosition(kShortToneMs * 9 / 10));
    DrainEvents();
    // The observer's play continues from beyond 270 ms, or starts at the end if the track is
    // already through. Both lead to success, which shows that the device still plays and notifies
    // after losing a window.
    NoticeRecorder observer;
    ASSERT_EQ(Send("play mp_dev notify", &observer), 0);
    ASSERT_TRUE(observer.WaitForNotices(1));
    EXPECT_EQ(observer.Codes(), std::vector<int>{mcinotify::kSuccessful});
}

// The window stands outside the inner block and so outlives the device; the abort it waits for
// comes from the device's destruction, as no stop or close is sent.
TEST(DeviceLifetime, DestroyingAPlayingDeviceAbortsItsPlay) {
    NoticeRecorder window;
    {
        Mpg123MediaDevice device;
        ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("tone_long.mp3")), nullptr, 0, nullptr),
                  0);
        ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
        ASSERT_TRUE(WaitUntil([&] { return PositionMs(device) > kSomeMs; }));
    }
    ASSERT_TRUE(window.WaitForNotices(1));
    DrainEvents();
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kAborted});
}

// No notice is asked for and no position is awaited, so destruction may meet the play at whatever
// stage it has reached. Five passes give the timing room to vary.
TEST(DeviceLifetime, DestroyingRightAfterPlayIsClean) {
    for (int i = 0; i < 5; ++i) {
        Mpg123MediaDevice device;
        ASSERT_EQ(device.SendString(QuotedOpen(FixturePath("tone_short.mp3")), nullptr, 0, nullptr),
                  0);
        ASSERT_EQ(device.SendString("play mp_dev", nullptr, 0, nullptr), 0);
    }
}

// A play goes on until its end reaches the thread that sent it, even when the worker has
// already decoded it all and let its last samples sound; a stop or a close ends it at once.
TEST_F(DeviceTest, APlayGoesOnUntilItsEndIsHandedOverOrItIsStopped) {
    EXPECT_FALSE(DeviceTestAccess::IsPlaying(m_device, "mp_dev")); // nothing open
    ASSERT_EQ(OpenFixture("tone_blip.mp3"), 0);
    EXPECT_FALSE(DeviceTestAccess::IsPlaying(m_device, "mp_dev")); // open, not played
    NoticeRecorder window;
    ASSERT_EQ(Send("play mp_dev notify", &window), 0);
    EXPECT_TRUE(DeviceTestAccess::IsPlaying(m_device, "MP_DEV"));
    // The worker has ended the 50 ms track and its report has come to this thread, but is not
    // handed over yet.
    int reports = 0;
    bool playingAtTheReport = false;
    {
        // The callback runs before the report is handed over and must still see the play as going
        // on. The block limits the watch to this one play.
        const BeforeWorkerEvents watch(m_device, [&] {
            ++reports;
            playingAtTheReport = DeviceTestAccess::IsPlaying(m_device, "mp_dev");
        });
        ASSERT_TRUE(window.WaitForNotices(1));
    }
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(playingAtTheReport);
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
    EXPECT_FALSE(DeviceTestAccess::IsPlaying(m_device, "mp_dev"));

    ASSERT_EQ(Send("close mp_dev"), 0);
    for (const char* ending : {"stop mp_dev", "close mp_dev"}) {
        ASSERT_EQ(OpenFixture("tone_long.mp3"), 0) << ending;
        ASSERT_EQ(Send("play mp_dev notify", &window), 0) << ending;
        EXPECT_TRUE(DeviceTestAccess::IsPlaying(m_device, "mp_dev")) << ending;
        ASSERT_EQ(Send(ending), 0);
        EXPECT_FALSE(DeviceTestAccess::IsPlaying(m_device, "mp_dev")) << ending;
        // Needed after the stop, which leaves the alias open and would make the next open fail as
        // a duplicate; after the close it is refused, so the result is ignored.
        Send("close mp_dev");
    }

    // A play sent without notify goes on in the same way: until its end is handed over.
    ASSERT_EQ(OpenFixture("tone_blip.mp3"), 0);
    ASSERT_EQ(Send("play mp_dev"), 0);
    EXPECT_TRUE(DeviceTestAccess::IsPlaying(m_device, "mp_dev"));
    // Without notify there is no window to wait on, so the state itself is polled until the end of
    // the track has been handed over.
    EXPECT_TRUE(WaitUntil([&] { return !DeviceTestAccess::IsPlaying(m_device, "mp_dev"); }));
}

} // namespace
