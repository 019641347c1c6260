// The add-files command with its file dialog answered by the test.
#include "bartestaccess.h"
#include "controlids.h"
#include "settingkeys.h"
#include "sources_support.h"

#include <QDir>
#include <QFileDialog>

#include <gtest/gtest.h>

using namespace sourcestest;

namespace {

using Tracks = std::vector<std::pair<QString, QString>>;

// Drives the bar's add-files command with its modal file dialog answered by a callback, then
// checks the track list, the combo box, the commands sent to the device and the transport state.
// RunCommand sets up the watcher, runs the command, copies the dialog's settings into the m_dialog
// fields before the answer closes it, and waits for the tracks; Choose goes through it to pick
// files by name. Tests that need a setting write it before they start the rig. Some tests change
// the current folder, which belongs to the whole process, so they set it themselves before they
// rely on it.
class AddFiles : public testing::Test {
protected:
    // Only makes the files: the bar is not started here, so that a test can still write settings
    // first.
    void SetUp() override {
        m_music = MakeDir(m_rig.m_dir.filePath(QStringLiteral("music")));
        for (const char* name : {"a.mp3", "b.mp3", "c.MP3", "other.wav"})
            Touch(m_music + QLatin1Char('/') + QString::fromUtf8(name));
    }
    QString Music(const char* name) const {
        return m_music + QLatin1Char('/') + QString::fromUtf8(name);
    }
    // Runs the command; the dialog is handed to answer once it shows.
    void RunCommand(std::function<void(QFileDialog*)> answer) {
        // The watcher has to exist before OnAddFiles is called, since the dialog is answered while
        // that call runs. A modal that is not a file dialog never reaches answer.
        ModalAnswer watch([this, answer = std::move(answer)](QWidget* modal) {
            QFileDialog* dialog = ExpectFileDialog(modal);
            if (dialog == nullptr)
                return;
            // Copied before answer runs: the answer closes the dialog, and an answer may itself
            // read these fields, as the playlist test does with the filters.
            m_dialogFolder = dialog->directory().absolutePath();
            m_dialogFilters = dialog->nameFilters();
            m_dialogSuffix = dialog->defaultSuffix();
            m_dialogMode = dialog->fileMode();
            m_dialogNative = !dialog->testOption(QFileDialog::DontUseNativeDialog);
            answer(dialog);
        });
        m_rig.m_bar->OnAddFiles();
        // A failed ASSERT here leaves only RunCommand; the test that called it goes on.
        ASSERT_TRUE(m_rig.WaitForTracks());
        EXPECT_TRUE(watch.Answered()) << "the command showed no dialog";
    }
    void Choose(const QStringList& names) {
        RunCommand(
            [this, names](QFileDialog* dialog) { AnswerFileDialog(dialog, m_music, names); });
    }

    BarRig m_rig;
    QString m_music;
    QString m_dialogFolder;
    QStringList m_dialogFilters;
    QString m_dialogSuffix;
    // This and m_dialogNative start at values the dialog test does not expect, so a dialog that
    // was never seen cannot pass it.
    QFileDialog::FileMode m_dialogMode = QFileDialog::AnyFile;
    bool m_dialogNative = true;
};

struct ChoiceCase {
    const char* label;
    // In the order they are given to the dialog. Must not be empty, because the test reads the
    // last expected track.
    std::vector<const char*> chosen;
};

class AddFilesChoice : public AddFiles, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(AddFilesChoice, AppendsInTheDialogsOrderAndPlaysTheLast) {
    m_rig.Start();
    QStringList names;
    Tracks expected;
    for (const char* name : GetParam().chosen) {
        names.push_back(QString::fromUtf8(name));
        const QString file = QString::fromUtf8(name);
        // The shown name loses only its last extension, while the path keeps the file's own
        // spelling: c.MP3 is listed as "c" with the path ending in c.MP3.
        expected.emplace_back(file.left(file.lastIndexOf(QLatin1Char('.'))), Music(name));
    }

    Choose(names);

    EXPECT_EQ(m_rig.Tracks(), expected);
    EXPECT_EQ(m_rig.ComboItems().size(), static_cast<qsizetype>(expected.size()));
    EXPECT_EQ(m_rig.ComboShown(), expected.back().first);
    EXPECT_TRUE(m_rig.SentAll(m_rig.PlayCommandsFor(expected.back().second)));
    // The last of the appended tracks is current: with c.MP3, a.mp3 and b.mp3 chosen, that is
    // index 2, "b".
    EXPECT_EQ(m_rig.m_bar->CurrentIndex(), static_cast<int>(expected.size()) - 1);
    EXPECT_EQ(m_rig.TransportState(), kPlaying);
}

INSTANTIATE_TEST_SUITE_P(Choices, AddFilesChoice,
                         testing::Values(ChoiceCase{"One", {"b.mp3"}},
                                         ChoiceCase{"SeveralInOrder", {"c.MP3", "a.mp3", "b.mp3"}},
                                         ChoiceCase{"OtherExtension", {"other.wav"}}),
                         [](const testing::TestParamInfo<ChoiceCase>& param) {
                             // The label becomes part of the test's name, so it must be unique and
                             // made of letters and digits.
                             return param.param.label;
                         });

// A playlist chosen among the files adds its entries at its place; the last track added plays.
TEST_F(AddFiles, AChosenPlaylistAddsItsEntriesAtItsPlace) {
    {
        // The block closes the file, which flushes it, before the bar reads the playlist.
        QFile list(Music("list.m3u"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("#EXTM3U\nc.MP3\nhttp://example.invalid/x.mp3\nb.mp3\n");
    }
    m_rig.Start();
    RunCommand([this](QFileDialog* dialog) {
        // Index 1 is the playlists' filter; RunCommand has already filled m_dialogFilters when
        // this answer runs.
        dialog->selectNameFilter(m_dialogFilters.value(1));
        AnswerFileDialog(dialog, m_music, {QStringLiteral("a.mp3"), QStringLiteral("list.m3u")});
    });
    // The list's two local entries follow "a" in the playlist's order; its http entry gives no
    // track.
    EXPECT_EQ(m_rig.Tracks(), (Tracks{{QStringLiteral("a"), Music("a.mp3")},
                                      {QStringLiteral("c"), Music("c.MP3")},
                                      {QStringLiteral("b"), Music("b.mp3")}}));
    EXPECT_EQ(m_rig.ComboShown(), QStringLiteral("b"));
    EXPECT_TRUE(m_rig.SentAll(m_rig.PlayCommandsFor(Music("b.mp3"))));
}

// The MP3 filter first, the playlists' second.
TEST_F(AddFiles, OffersMp3FilesAndPlaylistsInANonNativeMultiSelectionDialog) {
    m_rig.Start();
    RunCommand([](QFileDialog* dialog) { dialog->reject(); });

    EXPECT_FALSE(m_dialogNative);
    EXPECT_EQ(m_dialogFilters, (QStringList{QStringLiteral("MP3 Files (*.mp3)"),
                                            QStringLiteral("Playlists (*.m3u *.m3u8 *.pls)")}));
    EXPECT_EQ(m_dialogSuffix, QStringLiteral("mp3"));
    EXPECT_EQ(m_dialogMode, QFileDialog::ExistingFiles);
}

// Index 2, not 0, shows that the new entry is the current one and not the earlier entry with the
// same path.
TEST_F(AddFiles, AppendsAFileAlreadyInTheListAgain) {
    m_rig.Start();
    m_rig.m_bar->OnDropFiles(Bytes({Music("a.mp3"), Music("b.mp3")}));
    ASSERT_TRUE(m_rig.WaitForTracks());
    Choose({QStringLiteral("a.mp3")});

    EXPECT_EQ(m_rig.Tracks(), (Tracks{{QStringLiteral("a"), Music("a.mp3")},
                                      {QStringLiteral("b"), Music("b.mp3")},
                                      {QStringLiteral("a"), Music("a.mp3")}}));
    EXPECT_EQ(m_rig.ComboItems(),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(m_rig.m_bar->CurrentIndex(), 2);
}

TEST_F(AddFiles, ANameTypedWithoutExtensionGetsMp3) {
    m_rig.Start();
    // The dialog's default suffix turns "b" into b.mp3, a file that SetUp made.
    Choose({QStringLiteral("b")});

    EXPECT_EQ(m_rig.Tracks(), (Tracks{{QStringLiteral("b"), Music("b.mp3")}}));
    EXPECT_TRUE(m_rig.SentAll(m_rig.PlayCommandsFor(Music("b.mp3"))));
}

TEST_F(AddFiles, CancelChangesNothing) {
    m_rig.Start();
    m_rig.m_bar->OnDropFiles(Bytes({Music("a.mp3")}));
    ASSERT_TRUE(m_rig.WaitForTracks());
    // Starts the track, so the cancelled dialog has a playing state and title to leave alone.
    m_rig.m_bar->OnCommand(IDCANCEL);
    const Transport before = m_rig.TransportState();
    const QString title = m_rig.m_bar->windowTitle();
    // Drops the commands of that start, so that whatever is recorded later comes from the
    // cancelled command.
    m_rig.m_device.Clear();

    RunCommand([](QFileDialog* dialog) { dialog->reject(); });

    EXPECT_EQ(m_rig.Tracks().size(), 1u);
    EXPECT_EQ(m_rig.ComboItems(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(m_rig.TransportState(), before);
    EXPECT_EQ(m_rig.m_bar->windowTitle(), title);
    EXPECT_TRUE(m_rig.m_device.Commands().empty());
}

TEST_F(AddFiles, OpensInTheStartFolderWhenItCanBeEntered) {
    const QString start = MakeDir(m_rig.m_dir.filePath(QStringLiteral("start")));
    m_rig.WriteSetting(SettingKeys::kPath, start);
    m_rig.Start();
    // The current folder differs from the start folder, so a dialog opened in the current one
    // would fail the check.
    QDir::setCurrent(m_music);

    Choose({QStringLiteral("a.mp3")});
    EXPECT_EQ(m_dialogFolder, QDir(start).absolutePath());
    // The chosen files' folder became current, and the start folder is kept.
    EXPECT_EQ(QDir::currentPath(), QDir(m_music).canonicalPath());
    EXPECT_EQ(BarTestAccess::LastFolder(*m_rig.m_bar), start.toUtf8());

    // The current folder is now the music folder, yet the second dialog opens in the start folder
    // again.
    RunCommand([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(m_dialogFolder, QDir(start).absolutePath());
}

TEST_F(AddFiles, OpensInTheCurrentFolderOtherwise) {
    // This folder is never made, so the setting names a place that cannot be entered.
    m_rig.WriteSetting(SettingKeys::kPath, m_rig.m_dir.filePath(QStringLiteral("missing")));
    m_rig.Start();
    const QString elsewhere = MakeDir(m_rig.m_dir.filePath(QStringLiteral("elsewhere")));
    QDir::setCurrent(elsewhere);

    Choose({QStringLiteral("a.mp3")});
    // Canonical paths are compared so that a symbolic link in the temporary folder's path makes no
    // difference.
    EXPECT_EQ(QDir(m_dialogFolder).canonicalPath(), QDir(elsewhere).canonicalPath());

    // The next dialog opens where the previous one left the current folder.
    RunCommand([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(QDir(m_dialogFolder).canonicalPath(), QDir(m_music).canonicalPath());
}

} // namespace
