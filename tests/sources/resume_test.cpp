// The list kept across runs with Resume mode 1: what the exit stores in the session file, and
// what the next start makes of it (the list, the startup folders after it, the current track
// playing, paused or shown); with Resume mode 0 nothing of it.
#include "bar_support.h"
#include "bartestaccess.h"
#include "controlids.h"
#include "filebytes.h"
#include "settingkeys.h"
#include "sources_support.h"

#include <QComboBox>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace sourcestest;

namespace {

using Commands = std::vector<std::string>;

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class Resume : public testing::Test {
protected:
    void SetUp() override {
        m_music = QFile::encodeName(MakeDir(m_rig.m_dir.filePath(QStringLiteral("music"))));
        m_other = QFile::encodeName(MakeDir(m_rig.m_dir.filePath(QStringLiteral("other"))));
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            TouchBytes(m_music + '/' + name);
        TouchBytes(m_other + "/x.mp3");
        m_rig.WriteSetting(SettingKeys::kInitPath1, QFile::decodeName(m_music));
        m_rig.WriteSetting(SettingKeys::kResumeMode, 1);
    }
    QByteArray Music(const char* name) const { return m_music + '/' + name; }
    QByteArray Other(const char* name) const { return m_other + '/' + name; }
    QByteArray Session() const { return FileBytes(m_rig.SessionPath()); }
    // A session file as the player writes it: the list x, gone, b, a, whose current entry is
    // b (index 2) at second 10 in the given state.
    void WriteSession(const char* state) const {
        WriteAll(m_rig.SessionPath(),
                 "#EXTM3U\n#LUMBRA-SESSION:1\n#LUMBRA-CURRENT:2\n#LUMBRA-POSITION:10000\n"
                 "#LUMBRA-STATE:" +
                     QByteArray(state) + "\n" + Other("x.mp3") + "\n" + Other("gone.mp3") + "\n" +
                     Music("b.mp3") + "\n" + Music("a.mp3") + "\n");
    }
    // Starts the bar over WriteSession(state), with the drop setting that would otherwise play
    // the folder's last track.
    void StartResuming(const char* state) {
        m_rig.WriteSetting(SettingKeys::kDragAndDropPlayMode, 1);
        WriteSession(state);
        m_rig.Start();
    }
    // What the start sends to put b back at second 10, before any play.
    Commands ReopenedAtTenSeconds() const {
        const std::string b = Music("b.mp3").toStdString();
        return {"stop mp_dev", "open \"" + b + "\" type MPEGVideo alias mp_dev",
                "capability mp_dev can play wait", "capability mp_dev can play wait",
                "seek mp_dev to 10000"};
    }
    // A start-up that has not yet run the event loop, so its restore is still under way.
    void StartWithoutEvents() {
        m_rig.m_bar = std::make_unique<CPlayerDialog>(m_rig.m_device, *m_rig.m_profile);
        BarTestAccess::SetSessionPath(*m_rig.m_bar, m_rig.SessionPath());
        m_rig.m_bar->InitializeBar();
    }
    // The commands sent since the start-up's probe.
    Commands SentAfterProbe() const {
        Commands sent = m_rig.m_device.Commands();
        const auto probe = std::find(sent.begin(), sent.end(), "open type MPEGVideo alias mp_dev");
        return probe == sent.end() ? sent : Commands(probe + 1, sent.end());
    }
    void PlayShown(int index) {
        TrackCombo(*m_rig.m_bar)->setCurrentIndex(index);
        m_rig.m_bar->OnCommand(IDCANCEL);
    }

    BarRig m_rig;
    QByteArray m_music;
    QByteArray m_other;
};

struct ExitCase {
    const char* name;
    void (*reach)(CPlayerDialog& bar); // from b playing at 10 s
    const char* stored;                // the three lines after the version
};

// clang-format off
const ExitCase kExitCases[] = {
    {"playing", [](CPlayerDialog&) {},
     "#LUMBRA-CURRENT:1\n#LUMBRA-POSITION:10000\n#LUMBRA-STATE:playing\n"},
    {"paused", [](CPlayerDialog& bar) { bar.OnCommand(IDC_PAUSE); },
     "#LUMBRA-CURRENT:1\n#LUMBRA-POSITION:10000\n#LUMBRA-STATE:paused\n"},
    // Stopped closes the file: it has no place to keep.
    {"stopped", [](CPlayerDialog& bar) { bar.OnCommand(IDC_STOP); },
     "#LUMBRA-CURRENT:1\n#LUMBRA-POSITION:0\n#LUMBRA-STATE:stopped\n"},
};
// clang-format on

TEST_F(Resume, TheExitStoresTheListTheCurrentEntryItsPlaceAndStateBeforeTheStop) {
    for (const ExitCase& test : kExitCases) {
        SCOPED_TRACE(test.name);
        QFile::remove(m_rig.SessionPath()); // the last case's
        m_rig.Start();
        PlayShown(1);
        m_rig.m_device.SetPositionMs(10000);
        test.reach(*m_rig.m_bar);
        m_rig.m_device.Clear();
        m_rig.m_bar->OnCommand(IDOK);

        EXPECT_EQ(Session(), "#EXTM3U\n#LUMBRA-SESSION:1\n" + QByteArray(test.stored) +
                                 Music("a.mp3") + "\n" + Music("b.mp3") + "\n" + Music("c.mp3") +
                                 "\n");
        // Asked before the stop, which would lose the place.
        EXPECT_EQ(m_rig.m_device.Commands(),
                  (Commands{"status mp_dev position", "stop mp_dev", "close mp_dev"}));
        EXPECT_NE(m_rig.m_profile->ReadInt(QString(SettingKeys::kMainSection),
                                           QString(SettingKeys::kResumeMode), 0),
                  0);
    }
}

TEST_F(Resume, AListNeverPlayedIsStoredWithoutACurrentEntry) {
    m_rig.Start();
    m_rig.m_device.Clear();
    m_rig.m_bar->OnCommand(IDOK);
    EXPECT_EQ(Session(), "#EXTM3U\n#LUMBRA-SESSION:1\n#LUMBRA-CURRENT:-1\n#LUMBRA-POSITION:0\n"
                         "#LUMBRA-STATE:stopped\n" +
                             Music("a.mp3") + "\n" + Music("b.mp3") + "\n" + Music("c.mp3") + "\n");
    EXPECT_EQ(m_rig.m_device.Commands(), (Commands{"stop mp_dev", "close mp_dev"}));
}

// The saved list first, in its order, without the file since gone; then the startup folder's
// tracks that the list does not hold.
TEST_F(Resume, TheSavedListComesFirstThenTheFoldersNewTracks) {
    WriteAll(m_rig.SessionPath(), "#EXTM3U\n#LUMBRA-SESSION:1\n#LUMBRA-CURRENT:-1\n"
                                  "#LUMBRA-POSITION:0\n#LUMBRA-STATE:stopped\n" +
                                      Other("x.mp3") + "\n" + Other("gone.mp3") + "\n" +
                                      Music("b.mp3") + "\n" + Music("a.mp3") + "\n");
    m_rig.Start();
    EXPECT_EQ(m_rig.TrackPaths(),
              (QList<QByteArray>{Other("x.mp3"), Music("b.mp3"), Music("a.mp3"), Music("c.mp3")}));
    EXPECT_EQ(m_rig.ComboItems(), (QStringList{QStringLiteral("x"), QStringLiteral("b"),
                                               QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_TRUE(m_rig.m_messages.isEmpty());
    // No current entry: the after-adding rule, as for startup folders.
    EXPECT_EQ(m_rig.TransportState(), kReadyNotPlaying);
    EXPECT_EQ(m_rig.ComboShown(), QStringLiteral("c"));
}

TEST_F(Resume, APlayingTrackPlaysOnFromItsPlaceInsteadOfTheStartupPlay) {
    StartResuming("playing");
    Commands resumed = ReopenedAtTenSeconds();
    resumed.push_back("play mp_dev notify");
    EXPECT_EQ(SentAfterProbe(), resumed);
    EXPECT_EQ(m_rig.m_bar->windowTitle(), QString::fromUtf8("LUM-BRA♪-b-PLAY"));
    EXPECT_EQ(m_rig.TransportState(), kPlaying);
    EXPECT_EQ(m_rig.m_bar->CurrentIndex(), 1);
    EXPECT_EQ(m_rig.ComboShown(), QStringLiteral("b"));
    EXPECT_EQ(m_rig.m_bar->Paused(), 0);
}

TEST_F(Resume, APausedTrackStandsPausedAtItsPlaceAndPlayResumesIt) {
    StartResuming("paused");
    EXPECT_EQ(SentAfterProbe(), ReopenedAtTenSeconds());
    // What a pause leaves: the title, play alone of the three on, the paused flag.
    EXPECT_EQ(m_rig.m_bar->windowTitle(), QString::fromUtf8("Lum-Bra♪-b-PAUSE"));
    EXPECT_EQ(m_rig.TransportState(), (Transport{false, true, false, true, true}));
    EXPECT_EQ(m_rig.m_bar->Paused(), 1);
    EXPECT_EQ(m_rig.m_bar->CurrentIndex(), 1);
    EXPECT_EQ(m_rig.ComboShown(), QStringLiteral("b"));

    m_rig.m_device.Clear();
    m_rig.m_bar->OnCommand(IDC_PLAY);
    EXPECT_EQ(m_rig.m_device.Commands(), (Commands{"play mp_dev notify"}));
    EXPECT_EQ(m_rig.m_bar->windowTitle(), QString::fromUtf8("Lum-Bra♪-b-PLAY"));
    EXPECT_EQ(m_rig.TransportState(), kPlaying);
}

TEST_F(Resume, AStoppedTrackIsOnlyShown) {
    StartResuming("stopped");
    EXPECT_EQ(SentAfterProbe(), Commands{});
    EXPECT_EQ(m_rig.ComboShown(), QStringLiteral("b"));
    EXPECT_EQ(m_rig.TransportState(), kReadyNotPlaying);
    EXPECT_EQ(m_rig.m_bar->windowTitle(), QString::fromUtf8("Lumbra β"));
}

// A file dropped twice is in the list twice: the copy that was current is the one resumed.
TEST_F(Resume, AFileListedTwiceResumesTheCopyThatWasCurrent) {
    WriteAll(m_rig.SessionPath(), "#EXTM3U\n#LUMBRA-SESSION:1\n#LUMBRA-CURRENT:3\n"
                                  "#LUMBRA-POSITION:0\n#LUMBRA-STATE:stopped\n" +
                                      Music("a.mp3") + "\n" + Other("gone.mp3") + "\n" +
                                      Music("b.mp3") + "\n" + Music("a.mp3") + "\n");
    m_rig.Start();
    ASSERT_EQ(m_rig.TrackPaths(),
              (QList<QByteArray>{Music("a.mp3"), Music("b.mp3"), Music("a.mp3"), Music("c.mp3")}));
    EXPECT_EQ(TrackCombo(*m_rig.m_bar)->currentIndex(), 2);
}

struct NoSessionCase {
    const char* name;
    QByteArray bytes; // null: no file
};

// Without a usable session the start is as without Resume mode: the folder's last track plays
// after the drop setting; nothing is said.
TEST_F(Resume, AMissingOrBrokenSessionOrAGoneCurrentTrackStartsAsUsual) {
    m_rig.WriteSetting(SettingKeys::kDragAndDropPlayMode, 1);
    const QByteArray gone = Other("gone.mp3");
    const NoSessionCase cases[] = {
        {"no file", QByteArray()},
        {"empty file", QByteArray("")},
        {"garbage", QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11)},
        {"another version", "#EXTM3U\n#LUMBRA-SESSION:2\n#LUMBRA-CURRENT:0\n#LUMBRA-POSITION:5\n"
                            "#LUMBRA-STATE:playing\n" +
                                Music("a.mp3") + "\n"},
        {"current track gone", "#EXTM3U\n#LUMBRA-SESSION:1\n#LUMBRA-CURRENT:0\n"
                               "#LUMBRA-POSITION:5\n#LUMBRA-STATE:playing\n" +
                                   gone + "\n"},
    };
    for (const NoSessionCase& test : cases) {
        SCOPED_TRACE(test.name);
        QFile::remove(m_rig.SessionPath());
        if (!test.bytes.isNull())
            WriteAll(m_rig.SessionPath(), test.bytes);
        m_rig.m_device.Clear();
        m_rig.Start();
        EXPECT_EQ(m_rig.TrackPaths(),
                  (QList<QByteArray>{Music("a.mp3"), Music("b.mp3"), Music("c.mp3")}));
        EXPECT_EQ(m_rig.m_bar->windowTitle(), QString::fromUtf8("LUM-BRA♪-c-PLAY"));
        EXPECT_TRUE(m_rig.m_messages.isEmpty());
    }
}

TEST_F(Resume, ResumeModeZeroRestoresNothingAndWritesNothing) {
    m_rig.WriteSetting(SettingKeys::kResumeMode, 0);
    WriteSession("playing");
    const QByteArray before = Session();
    m_rig.Start();
    EXPECT_EQ(m_rig.TrackPaths(),
              (QList<QByteArray>{Music("a.mp3"), Music("b.mp3"), Music("c.mp3")}));
    EXPECT_EQ(m_rig.TransportState(), kReadyNotPlaying);
    PlayShown(0);
    m_rig.m_bar->OnCommand(IDOK);
    EXPECT_EQ(Session(), before) << "the file is neither written nor removed";

    QFile::remove(m_rig.SessionPath());
    m_rig.Start();
    m_rig.m_bar->OnCommand(IDOK);
    EXPECT_FALSE(QFile::exists(m_rig.SessionPath()));
}

// An exit before the restored list is whole (a signal during a long restore) keeps the file as
// it was, instead of a list cut short.
TEST_F(Resume, AnExitBeforeTheRestoreHasFinishedKeepsTheFile) {
    WriteSession("paused");
    const QByteArray before = Session();
    StartWithoutEvents();
    // The loader hands its tracks over from the event loop, which has not run yet.
    ASSERT_TRUE(m_rig.m_bar->TracksLoading());
    m_rig.m_bar->OnCommand(IDOK);
    EXPECT_EQ(Session(), before);
}

// The list emptied while the restore is under way: nothing comes back, and the exit writes the
// list as it is then.
TEST_F(Resume, EmptyingTheListDuringTheRestoreEndsItAndTheExitWritesTheEmptyList) {
    WriteSession("playing");
    StartWithoutEvents();
    ASSERT_TRUE(m_rig.m_bar->TracksLoading());
    m_rig.m_bar->OnCommand(ID_CLEAR_LIST);
    ASSERT_TRUE(m_rig.WaitForTracks());
    EXPECT_TRUE(m_rig.TrackPaths().isEmpty());
    EXPECT_EQ(m_rig.m_bar->windowTitle(), QString::fromUtf8("Lumbra β"));
    m_rig.m_bar->OnCommand(IDOK);
    EXPECT_EQ(Session(), "#EXTM3U\n#LUMBRA-SESSION:1\n#LUMBRA-CURRENT:-1\n#LUMBRA-POSITION:0\n"
                         "#LUMBRA-STATE:stopped\n");
}

} // namespace
