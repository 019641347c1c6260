// The MPRIS properties a desktop reads, from a real bar; no bus is needed to compute them.
#include "bar_support.h"

#include "controllookup.h"
#include "eventwaits.h"
#include "mediaremote.h"
#include "menutables.h"
#include "mpris.h"
#include "popupmenu.h"
#include "utf8text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDBusObjectPath>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

#include <optional>

#include <sys/stat.h>

using testing::IsEmpty;

namespace {

// Drives a real bar with a test device through the same chain a desktop uses: a request on the
// player adaptor goes to the remote, from there to the bar and on to the device. Changes come back
// the other way and leave the service as PropertiesChanged notices, which a spy collects. Tests
// therefore compare three things: the properties read from the adaptor, the commands the device
// received, and the notices sent. PlayATrack and Announced each clear what they leave behind, so
// the next check sees new commands or notices alone.
class MprisTest : public BarTest {
protected:
    MprisTest() {
        ModalCloser closer;
        bar.InitializeBar();
        device.Clear();
    }

    // The adaptor is found as a child object of the service, which is how Qt attaches D-Bus
    // adaptors to the object they speak for.
    MprisPlayerAdaptor& Player() { return *mpris.findChild<MprisPlayerAdaptor*>(); }

    // Plays the shown one of two tracks; the device then tells a position and a length.
    void PlayATrack(long positionMs, long lengthMs) {
        // The second track is the shown one, so b plays, with index 1. The commands that start it
        // are cleared at the end, and a test's list begins with its own first query.
        AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
        remote.PlayPause();
        device.SetPositionMs(positionMs);
        device.SetLengthMs(lengthMs);
        device.Clear();
    }

    // The properties of the PropertiesChanged notices sent once the event loop has run.
    QVariantMap Announced() {
        // The remote passes a change on from the event loop, not at once. The second round catches
        // what was posted while the first one ran.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVariantMap all;
        for (const QList<QVariant>& notice : m_announced) {
            // The first argument of a notice is the map of changed properties. All maps are merged
            // in the order sent and a later value replaces an earlier one, so after volumes 0.5,
            // 1.0 and 0.0 the result holds 0.0.
            const QVariantMap changed = notice.at(0).toMap();
            for (auto it = changed.cbegin(); it != changed.cend(); ++it)
                all.insert(it.key(), it.value());
        }
        // Because the notices are dropped here, a bare call also serves to forget the past before
        // the change a test is about.
        m_announced.clear();
        return all;
    }

    // The order of these members matters: the service is built from the remote and the folder, and
    // the spy from the service. They are destroyed in reverse, so the folder is removed after the
    // service has gone.
    QTemporaryDir m_runtime;
    MediaRemote remote{bar};
    MprisService mpris{remote, QFile::encodeName(m_runtime.path())};
    QSignalSpy m_announced{&mpris, &MprisService::PropertiesChanged};
};

} // namespace

TEST_F(MprisTest, BeforeAnyTrackNothingIsPlayingAndThereIsNoTrack) {
    const QVariantMap properties = mpris.PlayerProperties();
    EXPECT_EQ(properties.value(QStringLiteral("PlaybackStatus")).toString(),
              QStringLiteral("Stopped"));
    // With no track the metadata is not empty: it still has a track id, the path that MPRIS
    // reserves for "no track". A title must be absent rather than blank.
    const QVariantMap metadata = properties.value(QStringLiteral("Metadata")).toMap();
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    EXPECT_FALSE(metadata.contains(QStringLiteral("xesam:title")));
    EXPECT_FALSE(properties.value(QStringLiteral("CanPlay")).toBool());
}

TEST_F(MprisTest, ThePlayingTrackHasItsTitleAndAUrlThatKeepsItsBytes) {
    // The names are bytes that are not valid UTF-8. In the URL each byte outside ASCII is escaped
    // by itself, 0x83 as %83 and 0xe9 as %E9, while 0x41 is plainly "A". A URL made from the
    // displayed text would name another file.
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
    // The title is for people, so it is the text the bar shows for the entry, not the raw bytes
    // that the URL keeps.
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(),
              TrackCombo(bar)->itemText(0));
    EXPECT_TRUE(properties.value(QStringLiteral("CanPause")).toBool());
    EXPECT_FALSE(properties.value(QStringLiteral("CanGoNext")).toBool()); // play once
}

TEST_F(MprisTest, PositionIsTheDevicesInMicrosecondsAndNothingIsAskedWithoutATrack) {
    // The remote reports an unknown position as -1; the property turns that into 0.
    EXPECT_EQ(Player().Position(), 0);
    EXPECT_FALSE(Player().CanSeek());
    EXPECT_THAT(device.Commands(), IsEmpty());

    PlayATrack(4321, 60000);
    // The device counts in milliseconds and MPRIS in microseconds: 4321 becomes 4321000. One read
    // costs one query.
    EXPECT_EQ(Player().Position(), 4321000);
    EXPECT_EQ(device.Commands(), (std::vector<std::string>{"status mp_dev position"}));
}

TEST_F(MprisTest, AnOpenTrackCanSeekAndHasItsLengthUntilItIsStopped) {
    PlayATrack(0, 3000);
    EXPECT_TRUE(Player().CanSeek());
    // A property that was not announced would give an invalid QVariant here, so comparing with
    // QVariant(true) also proves that the notice was sent.
    EXPECT_EQ(Announced().value(QStringLiteral("CanSeek")), QVariant(true));
    EXPECT_EQ(Player().Metadata().value(QStringLiteral("mpris:length")).toLongLong(), 3000000);
    remote.PlayPause(); // paused: still open
    EXPECT_TRUE(Player().CanSeek());

    remote.Play();
    remote.Stop();
    // Stopping closes the track, and with it go both the seeking and the length in the metadata.
    EXPECT_FALSE(Player().CanSeek());
    EXPECT_FALSE(Player().Metadata().contains(QStringLiteral("mpris:length")));
    // This merges the notices of the pause, the resume and the stop; what counts is the last value
    // told.
    EXPECT_EQ(Announced().value(QStringLiteral("CanSeek")), QVariant(false));
}

// A length first estimated, then found exactly by the device: the new one is announced in the
// track's metadata without anything else changing on the bar.
TEST_F(MprisTest, ALengthTheDeviceFindsLaterIsAnnounced) {
    // Ten hours in milliseconds. In microseconds such a length no longer fits in 32 bits, which is
    // why the expected values are 64-bit.
    PlayATrack(0, 36000000);
    // Drops the notices of the start, so that the metadata found below can come from nothing but
    // the length found later.
    Announced();
    device.LengthFound(35917000);
    const QVariantMap announced = Announced();
    ASSERT_TRUE(announced.contains(QStringLiteral("Metadata")));
    EXPECT_EQ(
        announced.value(QStringLiteral("Metadata")).toMap().value(QStringLiteral("mpris:length")),
        QVariant(qlonglong{35917000000}));
    EXPECT_EQ(Player().Metadata().value(QStringLiteral("mpris:length")).toLongLong(), 35917000000);
}

TEST_F(MprisTest, ADeviceThatTellsNoLengthOffersNoSeeking) {
    AddTracks({QStringLiteral("a.mp3")});
    remote.PlayPause();
    device.Clear();
    // PlayATrack is not used here, so the device has been given no length to tell.
    EXPECT_FALSE(Player().CanSeek());
    Player().Seek(1000000);
    // The first length query is CanSeek's. Seek asks for the length again and then for the
    // position, and gives up before any seek command, as it has no end to keep within.
    EXPECT_EQ(device.Commands(),
              (std::vector<std::string>{"status mp_dev length", "status mp_dev length",
                                        "status mp_dev position"}));
}

// The commands are compared as a whole list, so an extra query fails a case as much as a missing
// one. An empty seeked means that no Seeked signal may be sent.
struct SeekCase {
    const char* name;
    std::function<void(MprisPlayerAdaptor&, const QString& trackId)> call;
    std::vector<std::string> commands;
    std::optional<qlonglong> seeked;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SeekCase. Without it a failure would print the raw bytes of the case instead of its name.
void PrintTo(const SeekCase& c, std::ostream* out) {
    *out << c.name;
}

class MprisSeek : public MprisTest, public testing::WithParamInterface<SeekCase> {};

TEST_P(MprisSeek, SendsTheSeekAndTellsWhereItWent) {
    // The numbers of the cases below all rest on this: two seconds into a track of three.
    PlayATrack(2000, 3000);
    QSignalSpy seeked(&Player(), &MprisPlayerAdaptor::Seeked);
    // The id is read here and not written in the cases, because it belongs to the track that is
    // playing; a case that wants another one ignores the argument.
    GetParam().call(Player(), mpris.TrackId());
    EXPECT_EQ(device.Commands(), GetParam().commands);
    if (GetParam().seeked) {
        // Stops the test when there is no signal, as the next line reads the first one.
        ASSERT_EQ(seeked.count(), 1);
        EXPECT_EQ(seeked.at(0).at(0).toLongLong(), *GetParam().seeked);
    } else {
        EXPECT_EQ(seeked.count(), 0);
    }
}

// Seek is relative and held within the track: 2000 ms plus 500000 µs is 2500, and 5000000 µs more
// would be 7000 but ends at 3000. SetPosition is absolute: it needs no position query, and refuses
// a value outside the track instead of moving it to the nearer end. The seeked values are where
// the device was sent, in microseconds. The names become part of the test names, so they must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Calls, MprisSeek,
    testing::Values(
        SeekCase{"seek_forward",
                 [](MprisPlayerAdaptor& player, const QString&) { player.Seek(500000); },
                 {"status mp_dev length", "status mp_dev position", "seek mp_dev to 2500"},
                 2500000},
        SeekCase{"seek_back_before_the_start",
                 [](MprisPlayerAdaptor& player, const QString&) { player.Seek(-10000000); },
                 {"status mp_dev length", "status mp_dev position", "seek mp_dev to 0"},
                 0},
        SeekCase{"seek_past_the_end",
                 [](MprisPlayerAdaptor& player, const QString&) { player.Seek(5000000); },
                 {"status mp_dev length", "status mp_dev position", "seek mp_dev to 3000"},
                 3000000},
        // The end of the track, a millisecond before it and one after it.
        SeekCase{"seek_to_a_millisecond_before_the_end",
                 [](MprisPlayerAdaptor& player, const QString&) { player.Seek(999000); },
                 {"status mp_dev length", "status mp_dev position", "seek mp_dev to 2999"},
                 2999000},
        SeekCase{"seek_to_the_end",
                 [](MprisPlayerAdaptor& player, const QString&) { player.Seek(1000000); },
                 {"status mp_dev length", "status mp_dev position", "seek mp_dev to 3000"},
                 3000000},
        SeekCase{"seek_to_a_millisecond_past_the_end",
                 [](MprisPlayerAdaptor& player, const QString&) { player.Seek(1001000); },
                 {"status mp_dev length", "status mp_dev position", "seek mp_dev to 3000"},
                 3000000},
        // The ends of the offset's range: the largest goes to the end, the smallest to the start.
        SeekCase{
            "seek_by_the_largest_offset",
            [](MprisPlayerAdaptor& player, const QString&) { player.Seek(9223372036854775807LL); },
            {"status mp_dev length", "status mp_dev position", "seek mp_dev to 3000"},
            3000000},
        SeekCase{"seek_by_the_smallest_offset",
                 [](MprisPlayerAdaptor& player, const QString&) {
                     // Written as a subtraction because 9223372036854775808 does not fit in a long
                     // long before the minus sign is applied. At the other end of the range, the
                     // largest offset added to the current 2000000 µs would overflow a 64-bit sum,
                     // so the seek must not rely on a plain addition.
                     player.Seek(-9223372036854775807LL - 1);
                 },
                 {"status mp_dev length", "status mp_dev position", "seek mp_dev to 0"},
                 0},
        SeekCase{"seek_back_to_the_start",
                 [](MprisPlayerAdaptor& player, const QString&) { player.Seek(-2000000); },
                 {"status mp_dev length", "status mp_dev position", "seek mp_dev to 0"},
                 0},
        SeekCase{"seek_back_to_a_millisecond_after_the_start",
                 [](MprisPlayerAdaptor& player, const QString&) { player.Seek(-1999000); },
                 {"status mp_dev length", "status mp_dev position", "seek mp_dev to 1"},
                 1000},
        SeekCase{"set_position",
                 [](MprisPlayerAdaptor& player, const QString& id) {
                     // 1500000 µs are the 1500 ms in the command.
                     player.SetPosition(QDBusObjectPath(id), 1500000);
                 },
                 {"status mp_dev length", "seek mp_dev to 1500"},
                 1500000},
        SeekCase{"set_position_of_another_track",
                 [](MprisPlayerAdaptor& player, const QString&) {
                     // The playing track is number 1, so this id stands for a request that arrives
                     // after the track has changed. It is dropped before the device is asked
                     // anything, even the length.
                     player.SetPosition(
                         QDBusObjectPath(QStringLiteral("/io/github/lumbra/Lumbra/track/0")),
                         1500000);
                 },
                 {},
                 std::nullopt},
        SeekCase{"set_position_at_the_end",
                 [](MprisPlayerAdaptor& player, const QString& id) {
                     // The end itself still belongs to the range; a microsecond more, as in a case
                     // below, does not.
                     player.SetPosition(QDBusObjectPath(id), 3000000);
                 },
                 {"status mp_dev length", "seek mp_dev to 3000"},
                 3000000},
        SeekCase{"set_position_a_microsecond_before_the_end",
                 [](MprisPlayerAdaptor& player, const QString& id) {
                     // The fraction of a millisecond is cut off, not rounded: 2999.999 becomes
                     // 2999. Seeked tells 2999000, the place reached, and not the 2999999 asked
                     // for.
                     player.SetPosition(QDBusObjectPath(id), 2999999);
                 },
                 {"status mp_dev length", "seek mp_dev to 2999"},
                 2999000},
        SeekCase{"set_position_at_the_start",
                 [](MprisPlayerAdaptor& player, const QString& id) {
                     player.SetPosition(QDBusObjectPath(id), 0);
                 },
                 {"status mp_dev length", "seek mp_dev to 0"},
                 0},
        SeekCase{"set_position_at_the_largest_position",
                 [](MprisPlayerAdaptor& player, const QString& id) {
                     // The same number as an offset to Seek goes to the end of the track; as a
                     // position it is refused.
                     player.SetPosition(QDBusObjectPath(id), 9223372036854775807LL);
                 },
                 {"status mp_dev length"},
                 std::nullopt},
        SeekCase{"set_position_past_the_end",
                 [](MprisPlayerAdaptor& player, const QString& id) {
                     // Cut to milliseconds this would be 3000, which is allowed. The comparison
                     // with the length therefore has to be made in microseconds, before the
                     // conversion.
                     player.SetPosition(QDBusObjectPath(id), 3000001);
                 },
                 {"status mp_dev length"},
                 std::nullopt},
        SeekCase{"set_position_before_the_start",
                 [](MprisPlayerAdaptor& player, const QString& id) {
                     // Integer division would turn -1 µs into 0 ms, a valid position, so the sign
                     // has to be checked before the conversion too.
                     player.SetPosition(QDBusObjectPath(id), -1);
                 },
                 {"status mp_dev length"},
                 std::nullopt}),
    [](const testing::TestParamInfo<SeekCase>& param) { return std::string(param.param.name); });

TEST_F(MprisTest, TheTrackIdIsTheShownEntrysOne) {
    PlayATrack(0, 3000);
    // The last number is the index of the entry in the bar's list: b is the second, so 1.
    EXPECT_EQ(mpris.TrackId(), QStringLiteral("/io/github/lumbra/Lumbra/track/1"));
}

// The value is a QVariant because LoopStatus takes a string and Shuffle a bool. Both properties
// are stated after the write whichever was written, since they are two views of one play mode.
struct ModeCase {
    const char* name;
    int before;
    const char* property;
    QVariant value;
    int after;
    const char* loopStatus;
    bool shuffle;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.name;
}

class MprisPlayMode : public MprisTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(MprisPlayMode, LoopAndShuffleAreThePlayModes) {
    const ModeCase& c = GetParam();
    // The starting mode is set on the bar itself and its notices are dropped, so that what is
    // announced below comes from the property write.
    bar.SetPlayMode(c.before);
    Announced();
    // This says that the property exists and accepts the type, not that the mode changed: the
    // unknown loop status passes here too and is then ignored.
    ASSERT_TRUE(Player().setProperty(c.property, c.value));
    EXPECT_EQ(bar.PlayMode(), c.after);
    EXPECT_EQ(Player().property("LoopStatus").toString(), Utf8(c.loopStatus));
    EXPECT_EQ(Player().property("Shuffle").toBool(), c.shuffle);
    const QVariantMap announced = Announced();
    // A write that leaves the mode as it was must stay silent.
    if (c.after == c.before) {
        EXPECT_FALSE(announced.contains(QStringLiteral("LoopStatus")));
        EXPECT_FALSE(announced.contains(QStringLiteral("Shuffle")));
    } else {
        // One of the two may rightly be missing: from random to in order, 3 to 2, Shuffle changes
        // but LoopStatus stays "Playlist". The expected value is given as the default so that a
        // missing entry passes; the last check asks that at least one was sent.
        EXPECT_EQ(announced.value(QStringLiteral("LoopStatus"), Utf8(c.loopStatus)).toString(),
                  Utf8(c.loopStatus));
        EXPECT_EQ(announced.value(QStringLiteral("Shuffle"), c.shuffle).toBool(), c.shuffle);
        EXPECT_TRUE(announced.contains(QStringLiteral("LoopStatus")) ||
                    announced.contains(QStringLiteral("Shuffle")));
    }
}

// Mode 0 reads as None, 1 as Track, 2 as Playlist, and 3 as Playlist with Shuffle. Random already
// counts as Playlist, so asking for that keeps 3, while asking for Track leaves random. Turning
// Shuffle off in random gives 2, whatever was set before it; where it is off already, as in mode
// 1, nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Writes, MprisPlayMode,
    testing::Values(
        ModeCase{"loop_track", 0, "LoopStatus", QStringLiteral("Track"), 1, "Track", false},
        ModeCase{"loop_none", 1, "LoopStatus", QStringLiteral("None"), 0, "None", false},
        ModeCase{"loop_playlist", 0, "LoopStatus", QStringLiteral("Playlist"), 2, "Playlist",
                 false},
        ModeCase{"loop_playlist_while_random", 3, "LoopStatus", QStringLiteral("Playlist"), 3,
                 "Playlist", true},
        ModeCase{"loop_track_while_random", 3, "LoopStatus", QStringLiteral("Track"), 1, "Track",
                 false},
        ModeCase{"loop_unknown", 2, "LoopStatus", QStringLiteral("Everything"), 2, "Playlist",
                 false},
        ModeCase{"shuffle_on", 0, "Shuffle", true, 3, "Playlist", true},
        ModeCase{"shuffle_off_from_random", 3, "Shuffle", false, 2, "Playlist", false},
        ModeCase{"shuffle_off_while_repeating", 1, "Shuffle", false, 1, "Track", false}),
    [](const testing::TestParamInfo<ModeCase>& param) { return std::string(param.param.name); });

TEST_F(MprisTest, ShuffleChangesTheBarsMenuAndIsSavedAtExit) {
    AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    ASSERT_TRUE(Player().setProperty("Shuffle", true));
    // The menu is loaded after the change and labelled from the bar, so its text shows that the
    // bar's own mode was set. The label looked for says that the next track is a mystery.
    const auto menu = LoadMenuTable(kBarMenu, &bar);
    bar.LabelTrackItems(*menu);
    EXPECT_TRUE(MenuTexts(*menu).contains(Utf8("次の曲は謎")));
    bar.SaveSettings();
    ASSERT_TRUE(profile.Save());
    EXPECT_THAT(ProfileText().toStdString(), testing::HasSubstr("Play mode=3"));
}

TEST_F(MprisTest, APlayModeChosenInThePropertiesSheetIsAnnounced) {
    Announced();
    // Chooses "in order" on the sheet's first page and presses OK.
    QTimer answer;
    // OnProperties does not return while the sheet is open, so the answer has to come from a timer
    // that runs in the sheet's own event loop, and be started before the call.
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        QWidget* sheet = QApplication::activeModalWidget();
        if (sheet == nullptr)
            return;
        // The timer is stopped before anything is clicked, so that a further tick cannot press the
        // buttons a second time. Ticks that come before the sheet is up return above and try
        // again.
        answer.stop();
        auto* tabs = sheet->findChild<QTabWidget*>();
        tabs->setCurrentIndex(0);
        qobject_cast<QAbstractButton*>(ControlById(tabs->widget(0), 1008))->click();
        sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    answer.start();
    bar.OnProperties();
    // Checked first, since without the new mode there would be nothing to announce.
    ASSERT_EQ(bar.PlayMode(), 2);
    EXPECT_EQ(Announced().value(QStringLiteral("LoopStatus")).toString(),
              QStringLiteral("Playlist"));
}

TEST_F(MprisTest, VolumeIsTheDevicesBothWays) {
    EXPECT_DOUBLE_EQ(Player().Volume(), 1.0);
    for (const double asked : {0.5, 1.5, -0.25})
        Player().setProperty("Volume", asked);
    // 1.5 and -0.25 reach the device as the nearer ends of the range, 1.0 and 0.0.
    EXPECT_EQ(device.VolumeCalls(), (std::vector<double>{0.5, 1.0, 0.0}));
    EXPECT_EQ(Announced().value(QStringLiteral("Volume")), QVariant(0.0));

    // This time the change comes from the mixer and not through the property, yet it must be read
    // and announced in the same way.
    device.MixerSets(0.25);
    EXPECT_DOUBLE_EQ(Player().Volume(), 0.25);
    EXPECT_EQ(Announced().value(QStringLiteral("Volume")), QVariant(0.25));
}

TEST_F(MprisTest, TheTagsOfTheCurrentTrackAreItsMetadataWithItsCover) {
    const QString folder = MakeFolder(QStringLiteral("tagged"), {});
    const QString cover = folder + QStringLiteral("/cover.png");
    // The first eight bytes are the PNG signature and the rest is filler. No real image is needed,
    // because the test compares the cover's bytes and does not draw them.
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\x11');
    {
        // The file lives in a block of its own so that it is closed, and its data written out,
        // before lame reads it.
        QFile file(cover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(picture);
    }
    const QString tagged = folder + QStringLiteral("/tagged.mp3");
    QProcess lame;
    // Makes the tagged file from a fixture with lame's tag options for title, artist, album, track
    // number and picture. The test therefore needs the lame program on the search path.
    lame.start(QStringLiteral("lame"),
               {QStringLiteral("--quiet"), QStringLiteral("--mp3input"), QStringLiteral("--tt"),
                QStringLiteral("Tagged Title"), QStringLiteral("--ta"),
                QStringLiteral("The Artist"), QStringLiteral("--tl"), QStringLiteral("The Album"),
                QStringLiteral("--tn"), QStringLiteral("4"), QStringLiteral("--ti"), cover,
                QStringLiteral(LUMBRA_FIXTURE_DIR "/tone_short.mp3"), tagged});
    ASSERT_TRUE(lame.waitForFinished(60000));
    ASSERT_EQ(lame.exitCode(), 0);

    // No file of this name is created. The entry has no tags to read, so it shows what the
    // metadata falls back to. It is added first, which leaves the tagged track as the shown one.
    bar.AddTrack(QByteArray("plain.mp3"), QFile::encodeName(folder + QStringLiteral("/plain.mp3")));
    bar.AddTrack(QByteArray("tagged.mp3"), QFile::encodeName(tagged));
    bar.ApplyAfterAdding();
    remote.PlayPause(); // the shown track: the tagged one
    QVariantMap metadata;
    // The tags come some time after the track has started. The artist is the sign to wait for,
    // because a title is there from the start, made of the file's name. A notice ends a wait
    // early; 600 waits of 100 ms bound the loop to about a minute.
    for (int i = 0; i < 600 && !metadata.contains(QStringLiteral("xesam:artist")); ++i) {
        m_announced.wait(100);
        metadata = Player().Metadata();
    }
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(),
              QStringLiteral("Tagged Title"));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:artist")).toStringList(),
              QStringList{QStringLiteral("The Artist")});
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:album")).toString(),
              QStringLiteral("The Album"));
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:trackNumber")).toInt(), 4);
    // The bar keeps the file's name.
    EXPECT_EQ(bar.windowTitle(), Utf8("LUM-BRA♪-tagged-PLAY"));

    const QString artUrl = metadata.value(QStringLiteral("mpris:artUrl")).toString();
    ASSERT_TRUE(artUrl.startsWith(QStringLiteral("file://") + m_runtime.path() +
                                  QStringLiteral("/lumbra-cover-")));
    const QString artPath = artUrl.mid(7);
    QFile art(artPath);
    ASSERT_TRUE(art.open(QIODevice::ReadOnly));
    EXPECT_EQ(art.readAll(), picture);
    struct stat folderStatus {};
    ASSERT_EQ(stat(QFile::encodeName(QFileInfo(artPath).path()).constData(), &folderStatus), 0);
    // The mask removes the file type from the mode but keeps the set-id and sticky bits, so the
    // folder must have exactly 0700.
    EXPECT_EQ(folderStatus.st_mode & 07777, 0700u); // the user's only

    // Another track: its name is its title, and the cover is gone.
    bar.SetPlayMode(2);
    // In order, mode 2, is what lets Previous go from the second track back to the first; play
    // once would refuse it.
    remote.Previous();
    EXPECT_EQ(bar.windowTitle(), Utf8("LUM-BRA♪-plain-PLAY"));
    // The old cover is deleted some time after the change of track, so this waits for it, again
    // for at most about a minute.
    for (int i = 0; i < 600 && QFile::exists(artPath); ++i)
        m_announced.wait(100);
    EXPECT_FALSE(QFile::exists(artPath));
    // Read again after the change: nothing of the former track's tags may be left in it.
    metadata = Player().Metadata();
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("plain"));
    EXPECT_FALSE(metadata.contains(QStringLiteral("mpris:artUrl")));
}

TEST_F(MprisTest, ThePlayerPlaysAtItsOwnRateOnly) {
    // With the lowest and the highest rate both 1.0, a desktop can see that there is no other
    // speed to offer.
    for (const char* name : {"Rate", "MinimumRate", "MaximumRate"})
        EXPECT_EQ(Player().property(name), QVariant(1.0)) << name;
}

TEST_F(MprisTest, ATrackThatCannotBeReadShowsItsMessageOnlyAfterTheCallHasReturned) {
    AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    // As the device answers when nothing could be opened under the alias.
    device.SetPrefixResult("open ", 275);
    // The answers are set by prefix, so they hold for whatever follows the word: opening, asking
    // for capabilities and playing all fail.
    device.SetPrefixResult("capability ", 263);
    device.SetPrefixResult("play ", 263);
    // Mode 2 with b shown gives Previous a track to go to, so that it too tries to play one and
    // fails.
    bar.SetPlayMode(2);
    for (const auto request : {&MprisPlayerAdaptor::PlayPause, &MprisPlayerAdaptor::Play,
                               &MprisPlayerAdaptor::Previous}) {
        // A new closer for each request, so the one box counted below belongs to this request and
        // not to an earlier one.
        ModalCloser closer;
        (Player().*request)();
        // A modal box opened inside the call would hold back the answer to the bus until the user
        // closed it. It has to come later, from the event loop, which the wait on the next line
        // runs.
        EXPECT_TRUE(closer.Seen().empty()) << "a message box inside the bus's call";
        EXPECT_TRUE(WaitUntil([&] { return !closer.Seen().empty(); }));
        ASSERT_EQ(closer.Seen().size(), 1u);
        // The caption says that the file cannot be read.
        EXPECT_EQ(closer.Seen().front().caption, Utf8("ファイルが読み込めません"));
    }
}
