// What the desktop is told of a real bar's tracks: the tray icon's tooltip, the notifications a
// notification server of the test's own receives and the inhibitions its portal holds, as the
// bar's own commands play, advance, pause, resume and stop tagged tracks.
#include "bar_support.h"

#include "desktopservers_support.h"
#include "id3writer.h"
#include "mediaremote.h"
#include "mpris.h"
#include "nowplayingfeed.h"
#include "privatebus_support.h"
#include "settingkeys.h"
#include "utf8text.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

// The eight-byte PNG signature followed by five bytes of filler, 13 in all. The length is given
// outright, so the array does not depend on where a terminator falls. It is no decodable image:
// the tests follow only the cover's path, never its pixels.
const QByteArray kPng("\x89PNG\r\n\x1a\ncover", 13);

// The bar and its profile come from BarTest. The feed is not built with the fixture but by
// StartFeed, so that each test can choose the notify mode first.
class NowPlayingFeedTest : public BarTest {
protected:
    NowPlayingFeedTest() {
        ModalCloser closer;
        bar.InitializeBar();
        // Four tracks: three tagged (the first with a cover), one without tags.
        AddTagged("a.mp3",
                  {id3writer::Text("TIT2", 3, "Alpha"), id3writer::Text("TPE1", 3, "宮城道雄"),
                   id3writer::Text("TALB", 3, "箏曲集"), id3writer::Picture(3, "image/png", kPng)});
        AddTagged("b.mp3", {id3writer::Text("TIT2", 3, "Beta")});
        AddTagged("c.mp3", {});
        AddTagged("d.mp3", {id3writer::Text("TIT2", 3, "Delta")});
        bar.ApplyAfterAdding();
        bar.SetPlayMode(2); // in order, so that the next track is offered
        // The first play command starts from the selected track, so the expected order Alpha,
        // Beta, c, Delta rests on this.
        TrackCombo(bar)->setCurrentIndex(0);
    }

    // Writes the tag in front of the audio, where ID3v2 belongs, then the bytes of the fixture
    // tone. With no frames not even an empty tag is written, so the track's title has to come from
    // its file name: c.mp3 is shown as "c". A failed assertion leaves only this helper, not the
    // constructor that called it.
    void AddTagged(const char* name, const std::vector<id3writer::Frame>& frames) {
        const QString path = m_music.filePath(QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (!frames.empty())
            file.write(id3writer::Id3v2(3, frames));
        QFile tone(QStringLiteral(LUMBRA_FIXTURE_DIR "/tone_short.mp3"));
        ASSERT_TRUE(tone.open(QIODevice::ReadOnly));
        file.write(tone.readAll());
        bar.AddTrack(QString::fromLatin1(name), path);
    }

    // The mode must be in the profile before LoadSettings reads it. LoadSettings also takes the
    // play mode from the profile, so the in-order mode set by the constructor is set again after
    // it.
    void StartFeed(int notifyMode) {
        ASSERT_TRUE(profile.WriteInt(QString(SettingKeys::kMainSection),
                                     QString(SettingKeys::kNotifyMode), notifyMode));
        bar.LoadSettings();
        bar.SetPlayMode(2);
        m_feed = std::make_unique<NowPlayingFeed>(bar, remote, mpris.Tags(), m_bus.Connect(),
                                                  [] { return QDBusConnection(QString()); });
    }

    // Waits until the tooltip, the notices and the inhibitions are the ones given.
    bool Settled(const char* toolTip, const QStringList& summaries,
                 const std::vector<QString>& reasons) {
        // The three are compared together on each try, since the notices and inhibitions arrive
        // over the bus at their own pace. The wait ends at the first match, so a surplus notice
        // that comes later goes unseen here; the tests run the events a little longer to catch
        // one.
        return WaitUntil(
            [&] {
                return bar.TrayToolTip() == Utf8(toolTip) && server.Summaries() == summaries &&
                       portal.OpenReasons() == reasons;
            },
            kBusWait);
    }

    QTemporaryDir m_music;
    // Declared before mpris, whose initializer uses its path; the cover file is expected below it.
    QTemporaryDir m_runtime;
    MediaRemote remote{bar};
    MprisService mpris{remote, QFile::encodeName(m_runtime.path())};
    PrivateBus m_bus;
    NotificationServer server{m_bus.Connect()};
    Portal portal{m_bus.Connect()};
    // Declared last and so destroyed first, while the bar, the remote, the service and both bus
    // servers it works with still exist.
    std::unique_ptr<NowPlayingFeed> m_feed;
};

} // namespace

TEST_F(NowPlayingFeedTest, ThreeAdvancesAndAPauseShowFourNotificationsWhilePlayingIsHeld) {
    ASSERT_FALSE(m_bus.Address().isEmpty());
    StartFeed(1);
    EXPECT_EQ(bar.TrayToolTip(), Utf8("Lum-Bra♪"));
    // One command and the state it must lead to. The notices in shown add up from the start of the
    // test, while holding lists only the inhibitions open at that moment.
    struct Step {
        const char* name;
        int command;
        const char* toolTip;
        QStringList shown;
        std::vector<QString> holding;
    };
    // Pause, resume and stop all expect this same list: resuming Delta takes the inhibition again
    // but shows no fifth notice.
    const QStringList four{Utf8("Alpha"), Utf8("Beta"), Utf8("c"), Utf8("Delta")};
    // clang-format off
    const Step steps[] = {
        {"play", IDCANCEL, "Lum-Bra♪\n宮城道雄 – Alpha（再生中）", {Utf8("Alpha")},
         {Utf8("宮城道雄 – Alpha")}},
        {"next", ID_NEXT_TRACK, "Lum-Bra♪\nBeta（再生中）", {Utf8("Alpha"), Utf8("Beta")},
         {Utf8("Beta")}},
        {"next, untagged", ID_NEXT_TRACK, "Lum-Bra♪\nc（再生中）",
         {Utf8("Alpha"), Utf8("Beta"), Utf8("c")}, {Utf8("c")}},
        {"next", ID_NEXT_TRACK, "Lum-Bra♪\nDelta（再生中）", four, {Utf8("Delta")}},
        {"pause", IDC_PAUSE, "Lum-Bra♪\nDelta（一時停止）", four, {}},
        {"resume", IDC_PLAY, "Lum-Bra♪\nDelta（再生中）", four, {Utf8("Delta")}},
        {"stop", IDC_STOP, "Lum-Bra♪\nDelta（停止）", four, {}},
    };
    // clang-format on
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        bar.OnCommand(step.command);
        // Fatal, because each step starts from the state the one before it left.
        ASSERT_TRUE(Settled(step.toolTip, step.shown, step.holding))
            << bar.TrayToolTip().toStdString() << " / "
            << server.Summaries().join(QLatin1Char('|')).toStdString();
    }
    // Gives a late fifth notice time to arrive before the count is checked.
    RunEventsFor(200ms);
    ASSERT_EQ(server.notices.size(), 4U);
    const NotificationServer::Notice& first = server.notices[0];
    EXPECT_EQ(first.body, Utf8("宮城道雄\n箏曲集"));
    const QString cover = QUrl(first.hints.value(Utf8("image-path")).toString()).toLocalFile();
    ASSERT_FALSE(cover.isEmpty());
    EXPECT_TRUE(cover.startsWith(m_runtime.path())) << cover.toStdString();
    // Beta has no picture, so Alpha's cover must not be carried over to its notice.
    EXPECT_FALSE(server.notices[1].hints.contains(Utf8("image-path")));
    // A replaces id other than zero asks the server to update an earlier notice instead of adding
    // another.
    EXPECT_EQ(server.notices[3].replacesId, 17U);
    // A peak over the whole run: it would show two inhibitions overlapping at a track change,
    // which the state after each step cannot.
    EXPECT_EQ(portal.mostOpen, 1U);
}

// The two commands are sent without a wait between them, so only the state after the second is
// awaited. The empty list of notices matches from the start; it is the tooltip and the inhibition
// that show the feed is at work.
TEST_F(NowPlayingFeedTest, WithTheNotifyModeOffNothingIsShownAndTheRestFollows) {
    ASSERT_FALSE(m_bus.Address().isEmpty());
    StartFeed(0);
    bar.OnCommand(IDCANCEL);
    bar.OnCommand(ID_NEXT_TRACK);
    ASSERT_TRUE(Settled("Lum-Bra♪\nBeta（再生中）", {}, {Utf8("Beta")}));
    RunEventsFor(200ms);
    EXPECT_TRUE(server.notices.empty());
}

TEST_F(NowPlayingFeedTest, TheEndOfTheFeedAtExitReleasesTheInhibition) {
    ASSERT_FALSE(m_bus.Address().isEmpty());
    StartFeed(0);
    bar.OnCommand(IDCANCEL);
    // The inhibition must be seen open first, or the wait for none below would pass without
    // proving anything.
    ASSERT_TRUE(Settled("Lum-Bra♪\n宮城道雄 – Alpha（再生中）", {}, {Utf8("宮城道雄 – Alpha")}));
    // No pause or stop is sent: the track is still playing, so the release has to come from the
    // end of the feed itself.
    m_feed.reset();
    EXPECT_TRUE(WaitUntil([&] { return portal.OpenReasons().empty(); }, kBusWait));
}
