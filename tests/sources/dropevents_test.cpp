// Dropped files and folders on the real bar.
#include "controlids.h"
#include "settingkeys.h"
#include "sources_support.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

using namespace sourcestest;

namespace {

using Tracks = std::vector<std::pair<QString, QString>>;

// Drops files, folders and links on the real bar, either by calling OnDropFiles or by sending it
// Qt's drag and drop events, and checks the track list, the combo box, the transport state and the
// commands sent to the device. SetUp writes the play-after-drop setting, starts the rig and clears
// the recorded commands, so a test sees only what its own steps caused. Tests make their items in
// the rig's temporary folder, drop them, and wait for the tracks before they check, since a drop's
// tracks are loaded after the call. Derived fixtures change the setting by overriding
// PlayAfterDrop.
class Drops : public testing::Test {
protected:
    void SetUp() override {
        // Written before Start, so that the bar starts with it. The virtual call reaches a derived
        // fixture's override because SetUp runs after construction.
        m_rig.WriteSetting(SettingKeys::kDragAndDropPlayMode, PlayAfterDrop());
        m_rig.Start();
        m_rig.m_device.Clear();
    }
    // The value of the setting: 0 leaves playback alone after a drop, 1 plays the last track the
    // drop added.
    virtual int PlayAfterDrop() const { return 0; }
    QString Path(const QString& name) const { return m_rig.m_dir.filePath(name); }
    QString Path(const char* name) const { return Path(QString::fromUtf8(name)); }

    BarRig m_rig;
};

// One dropped item: how it is made, and the track it gives (none when display is null).
struct ItemCase {
    // Kept apart from the file name, which may hold blanks, quotes or a line break that a test
    // name cannot.
    const char* label;
    const char* name;
    enum Kind { File, Folder, LinkToFile, BrokenLink, Missing } kind;
    const char* display;
};

class DropOneItem : public Drops, public testing::WithParamInterface<ItemCase> {};

// Makes the item on disk as its kind asks, drops just that one path and expects either one track
// or none. Each case starts with an empty list, so the transport state also tells whether
// something was added.
TEST_P(DropOneItem, AppendsOnlyMp3Files) {
    const ItemCase& item = GetParam();
    const QString path = Path(item.name);
    switch (item.kind) {
    case ItemCase::File:
        Touch(path);
        break;
    case ItemCase::Folder:
        MakeDir(path);
        break;
    case ItemCase::LinkToFile:
        // The target has no .mp3 ending, so the track can only come from the link's own name; the
        // expected path is the link's as well, not the target's.
        ASSERT_TRUE(QFile::link(Touch(Path("target.bin")), path));
        break;
    case ItemCase::BrokenLink:
        // The target is never made, so the link exists but leads nowhere and must give no track.
        ASSERT_TRUE(QFile::link(Path("gone.mp3"), path));
        break;
    // Nothing is made: the dropped path does not exist.
    case ItemCase::Missing:
        break;
    }

    m_rig.m_bar->OnDropFiles(Bytes({path}));
    ASSERT_TRUE(m_rig.WaitForTracks());

    if (item.display == nullptr) {
        EXPECT_TRUE(m_rig.Tracks().empty());
        // With nothing added to an empty list, there is nothing to play and the transport stays
        // off.
        EXPECT_EQ(m_rig.TransportState(), kAllOff);
    } else {
        EXPECT_EQ(m_rig.Tracks(), (Tracks{{QString::fromUtf8(item.display), path}}));
        EXPECT_EQ(m_rig.ComboItems(), QStringList{QString::fromUtf8(item.display)});
        EXPECT_EQ(m_rig.TransportState(), kReadyNotPlaying);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Items, DropOneItem,
    testing::Values(ItemCase{"MixedCase", "song.Mp3", ItemCase::File, "song"},
                    ItemCase{"UpperCase", "LOUD.MP3", ItemCase::File, "LOUD"},
                    ItemCase{"TwoDots", "a.b.mp3", ItemCase::File, "a.b"},
                    ItemCase{"Japanese", "日本の歌.mp3", ItemCase::File, "日本の歌"},
                    ItemCase{"LinkToFile", "link.mp3", ItemCase::LinkToFile, "link"},
                    ItemCase{"Newline", "two\nlines.mp3", ItemCase::File, "two\nlines"},
                    ItemCase{"QuotesAndBlanks", " \"odd\" 'name' .mp3", ItemCase::File,
                             " \"odd\" 'name' "},
                    ItemCase{"TextFile", "notes.txt", ItemCase::File, nullptr},
                    ItemCase{"NoDot", "mp3", ItemCase::File, nullptr},
                    ItemCase{"FolderNamedMp3", "x.mp3", ItemCase::Folder, nullptr},
                    ItemCase{"BrokenLink", "broken.mp3", ItemCase::BrokenLink, nullptr},
                    ItemCase{"Missing", "ghost.mp3", ItemCase::Missing, nullptr}),
    [](const testing::TestParamInfo<ItemCase>& param) { return param.param.label; });

TEST_F(Drops, AppendsAFoldersMp3FilesInNameOrder) {
    const QString folder = MakeDir(Path("music"));
    // Made out of name order and with endings in mixed case; the two files that are not MP3 must
    // be left out.
    for (const char* name : {"b.MP3", "A.mp3", "c.Mp3", "notes.txt", "cover.jpg"})
        Touch(folder + QLatin1Char('/') + QString::fromUtf8(name));
    // Lies one level further down, which a drop does not reach with the Subfolder mode left unset.
    Touch(folder + QStringLiteral("/sub/inner.mp3"));
    // A folder inside the dropped one that merely looks like a track by its name.
    MakeDir(folder + QStringLiteral("/sub.mp3"));

    m_rig.m_bar->OnDropFiles(Bytes({folder}));
    ASSERT_TRUE(m_rig.WaitForTracks());

    EXPECT_EQ(m_rig.Tracks(), (Tracks{{QStringLiteral("A"), folder + QStringLiteral("/A.mp3")},
                                      {QStringLiteral("b"), folder + QStringLiteral("/b.MP3")},
                                      {QStringLiteral("c"), folder + QStringLiteral("/c.Mp3")}}));
    // The combo box shows the last track added, even though nothing plays.
    EXPECT_EQ(m_rig.ComboShown(), QStringLiteral("c"));
    // Dropping a folder also makes it the current folder of the process.
    EXPECT_EQ(QDir::currentPath(), QDir(folder).canonicalPath());
}

// A folder's tracks stand where the folder stood in the drop, sorted among themselves: 2.mp3 is
// made first, yet the list reads z, 1, 2, m. The skipped .wav leaves no gap.
TEST_F(Drops, KeepsDropOrderWithAFoldersEntriesAtItsPlace) {
    const QString first = Touch(Path("z.mp3"));
    const QString folder = MakeDir(Path("album"));
    Touch(folder + QStringLiteral("/2.mp3"));
    Touch(folder + QStringLiteral("/1.mp3"));
    const QString skipped = Touch(Path("skip.wav"));
    const QString last = Touch(Path("m.mp3"));

    m_rig.m_bar->OnDropFiles(Bytes({first, folder, skipped, last}));
    ASSERT_TRUE(m_rig.WaitForTracks());

    EXPECT_EQ(m_rig.Tracks(), (Tracks{{QStringLiteral("z"), first},
                                      {QStringLiteral("1"), folder + QStringLiteral("/1.mp3")},
                                      {QStringLiteral("2"), folder + QStringLiteral("/2.mp3")},
                                      {QStringLiteral("m"), last}}));
    EXPECT_EQ(m_rig.ComboItems().size(), 4);
    EXPECT_EQ(m_rig.ComboShown(), QStringLiteral("m"));
}

TEST_F(Drops, TakesALongPathWhole) {
    // Each round adds a slash and 200 characters, so the path grows long while each folder name
    // stays within the usual limit of 255 bytes for one name.
    QString folder = Path("deep");
    while (folder.size() < 1300)
        folder += QLatin1Char('/') + QString(200, QLatin1Char('x'));
    const QString path = Touch(folder + QStringLiteral("/long.mp3"));

    m_rig.m_bar->OnDropFiles(Bytes({path}));
    ASSERT_TRUE(m_rig.WaitForTracks());

    // The path must come back complete; one cut short would differ from it or lose its .mp3
    // ending.
    EXPECT_EQ(m_rig.Tracks(), (Tracks{{QStringLiteral("long"), path}}));
}

TEST_F(Drops, WithoutPlayAfterDropLeavesPlaybackUntouched) {
    m_rig.m_bar->OnDropFiles(Bytes({Touch(Path("a.mp3")), Touch(Path("b.mp3"))}));
    ASSERT_TRUE(m_rig.WaitForTracks());

    EXPECT_TRUE(m_rig.m_device.Commands().empty());
    EXPECT_EQ(m_rig.TransportState(), kReadyNotPlaying);
    // Tracks are in the list, but none has been chosen yet, which the index shows as -1.
    EXPECT_EQ(m_rig.m_bar->CurrentIndex(), -1);
}

TEST_F(Drops, ThatAppendNothingChangeNothing) {
    const QString first = Touch(Path("a.mp3"));
    m_rig.m_bar->OnDropFiles(Bytes({first}));
    ASSERT_TRUE(m_rig.WaitForTracks());
    m_rig.m_bar->OnCommand(IDCANCEL); // play it
    const Transport before = m_rig.TransportState();
    const QString title = m_rig.m_bar->windowTitle();
    // Forgets the commands that started the track, so the empty list checked below speaks for the
    // second drop alone.
    m_rig.m_device.Clear();

    // Three ways to add nothing: a wrong extension, a folder without files and a path that does
    // not exist.
    m_rig.m_bar->OnDropFiles(
        Bytes({Touch(Path("readme.txt")), MakeDir(Path("empty")), Path("missing.mp3")}));
    ASSERT_TRUE(m_rig.WaitForTracks());

    EXPECT_EQ(m_rig.Tracks().size(), 1u);
    EXPECT_EQ(m_rig.TransportState(), before);
    EXPECT_EQ(m_rig.m_bar->windowTitle(), title);
    EXPECT_TRUE(m_rig.m_device.Commands().empty());
}

// The same fixture with the setting on: SetUp calls this override and writes 1 before the bar
// starts.
class DropsThatPlay : public Drops {
protected:
    int PlayAfterDrop() const override { return 1; }
};

TEST_F(DropsThatPlay, PlayTheLastTrackAppended) {
    const QString folder = MakeDir(Path("music"));
    Touch(folder + QStringLiteral("/a.mp3"));
    const QString last = Touch(folder + QStringLiteral("/b.mp3"));

    m_rig.m_bar->OnDropFiles(Bytes({folder}));
    ASSERT_TRUE(m_rig.WaitForTracks());

    EXPECT_TRUE(m_rig.SentAll(m_rig.PlayCommandsFor(last)));
    // The folder gives a.mp3 at index 0 and b.mp3 at index 1; the second is the last one added and
    // so the one that plays.
    EXPECT_EQ(m_rig.m_bar->CurrentIndex(), 1);
    EXPECT_EQ(m_rig.TransportState(), kPlaying);
    EXPECT_EQ(m_rig.m_bar->windowTitle(), QString::fromUtf8("LUM-BRA♪-b-PLAY"));
}

// Even with the setting on, a drop that adds no track must not send the device a command.
TEST_F(DropsThatPlay, ThatAppendNothingPlayNothing) {
    m_rig.m_bar->OnDropFiles(Bytes({Touch(Path("a.txt"))}));
    ASSERT_TRUE(m_rig.WaitForTracks());

    EXPECT_TRUE(m_rig.m_device.Commands().empty());
    EXPECT_EQ(m_rig.TransportState(), kAllOff);
}

// A drop in each state of the transport, with play-after-drop off and on: a track that plays or
// is paused goes on and can still be stopped, paused or resumed.
enum class Before { Empty, Loaded, Playing, Paused, Stopped };

// A state to reach, the setting for the drop, and the transport and title expected once the drop's
// tracks have been loaded.
struct StateCase {
    const char* label;
    Before before;
    int playAfterDrop;
    Transport after;
    const char* title; // afterwards
};

class DropInState : public Drops, public testing::WithParamInterface<StateCase> {
protected:
    // The setting comes from the test's parameter, which is already available when SetUp asks for
    // it.
    int PlayAfterDrop() const override { return GetParam().playAfterDrop; }

    // Reaches the state with track "a" through the bar's own commands.
    void Reach(Before before) {
        // Nothing to do: SetUp has left an empty list and a cleared command record.
        if (before == Before::Empty)
            return;
        CPlayerDialog& bar = *m_rig.m_bar;
        // Added directly and not by a drop, since with play after drop on a drop would start the
        // track, and the Loaded state could not be reached.
        bar.AddTrack(QStringLiteral("a.mp3"), Touch(Path("a.mp3")));
        // Ready, as after a start-up load.
        bar.EnableTransport(1);
        bar.EnableControl(IDC_PLAY, false);
        // Playing, Paused and Stopped all start the track here; the last two then go one command
        // further.
        if (before != Before::Loaded)
            bar.OnCommand(IDCANCEL);
        if (before == Before::Paused)
            bar.OnCommand(IDC_PAUSE);
        if (before == Before::Stopped)
            bar.OnCommand(IDC_STOP);
        // The commands used to reach the state must not count as commands of the drop.
        m_rig.m_device.Clear();
    }
};

TEST_P(DropInState, LeavesAPlayingOrPausedTrackItsControls) {
    const StateCase& c = GetParam();
    Reach(c.before);
    const QString dropped = Touch(Path("new.mp3"));

    m_rig.m_bar->OnDropFiles(Bytes({dropped}));
    ASSERT_TRUE(m_rig.WaitForTracks());

    EXPECT_EQ(m_rig.TransportState(), c.after);
    EXPECT_EQ(m_rig.m_bar->windowTitle(), QString::fromUtf8(c.title));
    // With the setting on, the dropped track must have been started; with it off, the device must
    // not have been touched, whatever the state before.
    if (c.playAfterDrop == 1)
        EXPECT_TRUE(m_rig.SentAll(m_rig.PlayCommandsFor(dropped)));
    else
        EXPECT_TRUE(m_rig.m_device.Commands().empty());
}

// Expected in the Paused row; the Stopped row expects kReadyNotPlaying.
constexpr Transport kPausedOrStopped{false, true, false, true, true};

// In the five rows with the setting off, the title still speaks of the state before the drop: a
// paused "a" stays "Lum-Bra♪-a-PAUSE" although "new" was added. In the five with it on, the
// outcome is the same from each state: "new" plays.
INSTANTIATE_TEST_SUITE_P(
    States, DropInState,
    testing::Values(
        StateCase{"Empty", Before::Empty, 0, kReadyNotPlaying, "Lumbra β"},
        StateCase{"Loaded", Before::Loaded, 0, kReadyNotPlaying, "Lumbra β"},
        StateCase{"Playing", Before::Playing, 0, kPlaying, "LUM-BRA♪-a-PLAY"},
        StateCase{"Paused", Before::Paused, 0, kPausedOrStopped, "Lum-Bra♪-a-PAUSE"},
        StateCase{"Stopped", Before::Stopped, 0, kReadyNotPlaying, "Lum-Bra♪-a-STOP"},
        StateCase{"EmptyPlayAfterDrop", Before::Empty, 1, kPlaying, "LUM-BRA♪-new-PLAY"},
        StateCase{"LoadedPlayAfterDrop", Before::Loaded, 1, kPlaying, "LUM-BRA♪-new-PLAY"},
        StateCase{"PlayingPlayAfterDrop", Before::Playing, 1, kPlaying, "LUM-BRA♪-new-PLAY"},
        StateCase{"PausedPlayAfterDrop", Before::Paused, 1, kPlaying, "LUM-BRA♪-new-PLAY"},
        StateCase{"StoppedPlayAfterDrop", Before::Stopped, 1, kPlaying, "LUM-BRA♪-new-PLAY"}),
    [](const testing::TestParamInfo<StateCase>& param) { return param.param.label; });

// A text/uri-list drag as the desktop sends it.
std::unique_ptr<QMimeData> UriList(const QList<QUrl>& urls) {
    // The caller owns the data and must keep it alive while events use it, because a Qt drag or
    // drop event holds only a plain pointer to it.
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
}

TEST_F(Drops, TheBarAcceptsDrops) {
    EXPECT_TRUE(m_rig.m_bar->acceptDrops());
}

TEST_F(Drops, ArriveThroughADropEventInUriListOrder) {
    const QString first = Touch(Path("one.mp3"));
    const QString folder = MakeDir(Path("two"));
    Touch(folder + QStringLiteral("/inside.MP3"));
    const QString last = Touch(Path("three.mp3"));
    // The remote address sits between local items to show that it is passed over without
    // disturbing the order of the rest.
    const auto mime = UriList({QUrl::fromLocalFile(first),
                               QUrl(QStringLiteral("https://example.invalid/remote.mp3")),
                               QUrl::fromLocalFile(folder), QUrl::fromLocalFile(last)});
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("text/uri-list")));

    // Sent as in a real drag, the enter event before the drop. sendEvent returns after the bar has
    // handled the event, so its accepted flag can be read at once.
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_rig.m_bar.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(4, 4), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_rig.m_bar.get(), &drop);
    // Accepting the drop does not mean that its tracks are listed yet, hence the wait before the
    // list is compared.
    ASSERT_TRUE(m_rig.WaitForTracks());

    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(m_rig.Tracks(),
              (Tracks{{QStringLiteral("one"), first},
                      {QStringLiteral("inside"), folder + QStringLiteral("/inside.MP3")},
                      {QStringLiteral("three"), last}}));
}

// How the source offers a drag of one MP3 file, and what the bar makes of it.
struct ActionCase {
    // The actions a source allows, the keys held, and whether and as which action the bar takes
    // the drag.
    const char* label;
    Qt::DropActions offered;
    Qt::KeyboardModifiers modifiers; // Shift asks for a move
    bool taken;
    Qt::DropAction action; // when taken
};

class DropActions : public Drops, public testing::WithParamInterface<ActionCase> {};

// A source may delete its files after a drop accepted as a move, so the bar must never answer with
// one. Enter, move and drop each carry their own accepted flag and action, so all three are sent
// and checked.
TEST_P(DropActions, AreTakenAsACopySoTheSourceKeepsItsFiles) {
    const ActionCase& offer = GetParam();
    const QString file = Touch(Path("keep.mp3"));
    const auto mime = UriList({QUrl::fromLocalFile(file)});

    QDragEnterEvent enter(QPoint(4, 4), offer.offered, mime.get(), Qt::LeftButton, offer.modifiers);
    QApplication::sendEvent(m_rig.m_bar.get(), &enter);
    QDragMoveEvent move(QPoint(5, 5), offer.offered, mime.get(), Qt::LeftButton, offer.modifiers);
    QApplication::sendEvent(m_rig.m_bar.get(), &move);
    // Sent even when the enter was refused, so that the drop is shown to be refused on its own
    // account.
    QDropEvent drop(QPointF(5, 5), offer.offered, mime.get(), Qt::LeftButton, offer.modifiers);
    QApplication::sendEvent(m_rig.m_bar.get(), &drop);
    ASSERT_TRUE(m_rig.WaitForTracks());

    EXPECT_EQ(enter.isAccepted(), offer.taken);
    EXPECT_EQ(move.isAccepted(), offer.taken);
    EXPECT_EQ(drop.isAccepted(), offer.taken);
    // The resulting action is compared only for an offer that was taken; for a refused one it is
    // the empty list that counts.
    if (offer.taken) {
        EXPECT_EQ(enter.dropAction(), offer.action);
        EXPECT_EQ(move.dropAction(), offer.action);
        EXPECT_EQ(drop.dropAction(), offer.action);
        EXPECT_EQ(m_rig.Tracks(), (Tracks{{QStringLiteral("keep"), file}}));
    } else {
        EXPECT_TRUE(m_rig.Tracks().empty());
    }
}

// Copy wins wherever it is offered, even with Shift held. An offer of a link alone is taken as a
// link, which also leaves the source its files, while an offer of a move alone is refused.
INSTANTIATE_TEST_SUITE_P(
    Offers, DropActions,
    testing::Values(ActionCase{"Copy", Qt::CopyAction, Qt::NoModifier, true, Qt::CopyAction},
                    ActionCase{"MoveAskedCopyOffered", Qt::CopyAction | Qt::MoveAction,
                               Qt::ShiftModifier, true, Qt::CopyAction},
                    ActionCase{"AllOffered", Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                               Qt::ShiftModifier, true, Qt::CopyAction},
                    ActionCase{"LinkOnly", Qt::LinkAction, Qt::NoModifier, true, Qt::LinkAction},
                    ActionCase{"MoveOnly", Qt::MoveAction, Qt::NoModifier, false,
                               Qt::IgnoreAction}),
    [](const testing::TestParamInfo<ActionCase>& param) { return param.param.label; });

TEST_F(Drops, RefuseADragWithoutLocalFiles) {
    const auto mime = UriList({QUrl(QStringLiteral("https://example.invalid/remote.mp3"))});

    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_rig.m_bar.get(), &enter);
    // Follows although the enter was refused; the list must stay empty even if a drop arrives all
    // the same.
    QDropEvent drop(QPointF(4, 4), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_rig.m_bar.get(), &drop);
    ASSERT_TRUE(m_rig.WaitForTracks());

    EXPECT_FALSE(enter.isAccepted());
    EXPECT_TRUE(m_rig.Tracks().empty());
}

} // namespace
