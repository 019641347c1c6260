// The playback core on the real device: what the bar shows when a play ends by itself.
#include "controlids.h"
#include "device_test_support.h"
#include "devicetestaccess.h"
#include "mcinotifyevent.h"
#include "mpg123mediadevice.h"
#include "playercore.h"
#include "recordingview.h"

#include <QEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A recording view whose notify window hands the device's notices to the core, as the bar's
// event handler does.
class NoticeForwarder : public QObject {
public:
    PlayerCore* core = nullptr;

    bool event(QEvent* event) override {
        if (event->type() != MciNotifyEvent::EventType() || core == nullptr)
            return QObject::event(event);
        const auto* notice = static_cast<MciNotifyEvent*>(event);
        core->OnMciNotify(notice->Code(), notice->DeviceId(), notice->Error());
        return true;
    }
};

class ForwardingView : public RecordingView {
public:
    QObject* NotifyWindow() override { return &forwarder; }
    NoticeForwarder forwarder;
};

struct Player {
    Mpg123MediaDevice device;
    ForwardingView view;
    PlayerCore core{view, device};

    Player() { view.forwarder.core = &core; }

    std::string Title() const { return view.Title().toStdString(); }
    std::string Buttons() const {
        std::string states;
        for (const int id : {IDC_STOP, IDC_PLAY, IDC_PAUSE})
            states +=
                std::string(states.empty() ? "" : "/") + (view.IsControlEnabled(id) ? "on" : "off");
        return states;
    }
};

TEST(PlayerOnDevice, AFileCutShortWhilePlayingStopsAndSaysSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string copy = dir.path().toStdString() + "/cut.mp3";
    std::filesystem::copy_file(FixturePath("tone_long.mp3"), copy);
    for (const int mode : {0, 1, 2}) {
        Player player;
        player.core.SetPlayMode(mode);
        player.core.AddTrack(QStringLiteral("cut.mp3"), QString::fromStdString(copy));
        player.core.OnPlayShown();
        ASSERT_EQ(player.Title(), "LUM-BRA♪-cut-PLAY");
        ASSERT_TRUE(WaitUntil([&] { return PositionMs(player.device) > 0; }));
        const auto size = std::filesystem::file_size(copy);
        std::filesystem::resize_file(copy, size / 2);

        ASSERT_TRUE(WaitUntil([&] { return !player.view.Messages().empty(); })) << mode;
        EXPECT_EQ(player.Title(), "Lum-Bra♪-cut-STOP") << mode;
        EXPECT_EQ(player.Buttons(), "off/on/off") << mode;
        ASSERT_EQ(player.view.Messages().size(), 1U) << mode;
        EXPECT_EQ(player.view.Messages()[0].text.toStdString(), copy + "が読み込めません");
        EXPECT_EQ(player.view.Messages()[0].caption.toStdString(), "ファイルが読み込めません");
        // The stop closed the alias: nothing is left open under it.
        EXPECT_EQ(PositionMs(player.device), -1) << mode;
        std::filesystem::copy_file(FixturePath("tone_long.mp3"), copy,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// A seek past the end while a track plays is its end: the play mode says what follows, as
// when it plays out.
TEST(PlayerOnDevice, ASeekPastTheEndGoesOnByThePlayMode) {
    struct Case {
        int mode;
        int index;         // the entry playing (or ended) after it
        bool playing;      // whether the device plays again
        std::string title; // what the bar shows
    };
    for (const Case& c :
         {Case{0, 1, false, "LUM-BRA♪-seek_cbr-end"}, Case{1, 1, true, "LUM-BRA♪-seek_cbr-PLAY"},
          Case{2, 0, true, "LUM-BRA♪-tone_long-PLAY"}}) {
        Player player;
        player.core.SetPlayMode(c.mode);
        // The entry added last is shown and played; in order, the first follows it.
        player.core.AddTrack(QStringLiteral("tone_long.mp3"),
                             QString::fromStdString(FixturePath("tone_long.mp3")));
        player.core.AddTrack(QStringLiteral("seek_cbr.mp3"),
                             QString::fromStdString(FixturePath("seek_cbr.mp3")));
        player.core.OnPlayShown();
        ASSERT_EQ(player.Title(), "LUM-BRA♪-seek_cbr-PLAY") << c.mode;
        ASSERT_TRUE(WaitUntil([&] { return PositionMs(player.device) > 0; })) << c.mode;
        ASSERT_EQ(player.device.SendString("seek mp_dev to 4000", nullptr, 0, nullptr), 0);
        // The end's notice waits for this thread's event loop.
        EXPECT_EQ(PositionMs(player.device), 4000) << c.mode;

        // Played again or on, a file plays from its start; ended, it stands at its end.
        ASSERT_TRUE(WaitUntil([&] {
            const std::int64_t position = PositionMs(player.device);
            return player.Title() == c.title &&
                   DeviceTestAccess::IsPlaying(player.device, "mp_dev") == c.playing &&
                   (c.playing ? position < 2000 : position == 4000);
        })) << c.mode
            << ": " << player.Title();
        EXPECT_EQ(player.core.CurrentIndex(), c.index) << c.mode;
    }
}

} // namespace
