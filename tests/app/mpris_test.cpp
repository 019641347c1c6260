// The MPRIS properties a desktop reads, from a real bar; no bus is needed to compute them.
#include "bar_support.h"

#include "mediaremote.h"
#include "mpris.h"

#include <QComboBox>
#include <QDBusObjectPath>

namespace {

class MprisTest : public BarTest {
protected:
    MprisTest() {
        ModalCloser closer;
        bar.InitializeBar();
    }
    MediaRemote remote{bar};
    MprisService mpris{remote};
};

} // namespace

TEST_F(MprisTest, BeforeAnyTrackNothingIsPlayingAndThereIsNoTrack) {
    const QVariantMap properties = mpris.PlayerProperties();
    EXPECT_EQ(properties.value(QStringLiteral("PlaybackStatus")).toString(),
              QStringLiteral("Stopped"));
    const QVariantMap metadata = properties.value(QStringLiteral("Metadata")).toMap();
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    EXPECT_FALSE(metadata.contains(QStringLiteral("xesam:title")));
    EXPECT_FALSE(properties.value(QStringLiteral("CanPlay")).toBool());
}

TEST_F(MprisTest, ThePlayingTrackHasItsTitleAndAUrlThatKeepsItsBytes) {
    bar.AddTrack(QByteArray("\x83\x41 \xe9t\xe9.mp3"), QByteArray("/music/\x83\x41 \xe9t\xe9.mp3"));
    bar.AddTrack(QByteArray("b.mp3"), QByteArray("/music/b.mp3"));
    bar.ApplyAfterAdding(); // as after a drop: only the list and the play-shown button
    TrackCombo(bar)->setCurrentIndex(0);
    remote.PlayPause();

    const QVariantMap properties = mpris.PlayerProperties();
    EXPECT_EQ(properties.value(QStringLiteral("PlaybackStatus")).toString(),
              QStringLiteral("Playing"));
    const QVariantMap metadata = properties.value(QStringLiteral("Metadata")).toMap();
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:url")).toString(),
              QStringLiteral("file:///music/%83A%20%E9t%E9.mp3"));
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/io/github/lumbra/Lumbra/track/0"));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(),
              TrackCombo(bar)->itemText(0));
    EXPECT_TRUE(properties.value(QStringLiteral("CanPause")).toBool());
    EXPECT_FALSE(properties.value(QStringLiteral("CanGoNext")).toBool()); // play once
}
