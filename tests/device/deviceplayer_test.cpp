// The playback core on the real device: what the bar shows when a play ends by itself.
#include "controlids.h"
#include "device_test_support.h"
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
        ASSERT_TRUE(WaitUntil([&] { return player.device.PositionFrames("mp_dev") > 0; }));
        const auto size = std::filesystem::file_size(copy);
        std::filesystem::resize_file(copy, size / 2);

        ASSERT_TRUE(WaitUntil([&] { return !player.view.Messages().empty(); })) << mode;
        EXPECT_EQ(player.Title(), "Lum-Bra♪-cut-STOP") << mode;
        EXPECT_EQ(player.Buttons(), "off/on/off") << mode;
        ASSERT_EQ(player.view.Messages().size(), 1U) << mode;
        EXPECT_EQ(player.view.Messages()[0].text.toStdString(), copy + "が読み込めません");
        EXPECT_EQ(player.view.Messages()[0].caption.toStdString(), "ファイルが読み込めません");
        // The stop closed the alias: nothing is left open under it.
        EXPECT_EQ(player.device.PositionFrames("mp_dev"), -1) << mode;
        std::filesystem::copy_file(FixturePath("tone_long.mp3"), copy,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace
