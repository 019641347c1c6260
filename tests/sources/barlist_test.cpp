// The bar's menu's list items: the list saved as an M3U8 playlist through the save dialog, and
// the list emptied, the bar left as at a first start without tracks.
#include "bar_support.h"
#include "sources_support.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

using sourcestest::ExpectFileDialog;
using sourcestest::ModalAnswer;

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class BarList : public BarTest {
protected:
    // Chooses the save item in the bar's menu; the save dialog, once it shows, is handed to
    // answer. False when no dialog showed.
    bool SaveThroughTheMenu(const std::function<void(QFileDialog&)>& answer) {
        ModalAnswer watch([&](QWidget* modal) {
            QFileDialog* dialog = ExpectFileDialog(modal);
            if (dialog == nullptr)
                return;
            answer(*dialog);
        });
        WatchMenu([this] { bar.ShowBarMenu(QPoint(10, 10)); }, ID_SAVE_LIST);
        return watch.Answered();
    }
};

TEST_F(BarList, SavingIsOfferedOnlyWithTracksAndClearingAlways) {
    SeenMenu seen = WatchMenu([this] { bar.ShowBarMenu(QPoint(10, 10)); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.disabled, Utf8List({"曲リストを保存..."}));
    AddTracks({QStringLiteral("a.mp3")});
    seen = WatchMenu([this] { bar.ShowBarMenu(QPoint(10, 10)); });
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.disabled.isEmpty()) << seen.disabled.join(QLatin1Char(',')).toStdString();
}

TEST_F(BarList, TheListIsSavedAsAnM3u8OfAbsolutePathsWithItsDefaultExtension) {
    // A name that is not UTF-8 (Shift-JIS 音楽) is written as its bytes.
    const QByteArray music = QFile::encodeName(m_dir.path()) + "/m";
    const QByteArray odd = music + "/\x89\xb9\x8a\x79.mp3";
    bar.AddTrack(QFile::encodeName(QStringLiteral("b.mp3")), music + "/b.mp3");
    bar.AddTrack(QByteArray("\x89\xb9\x8a\x79.mp3"), odd);
    bar.AddTrack(QFile::encodeName(QStringLiteral("a.mp3")), music + "/a.mp3");
    // Replaced whole: an older, longer file of that name leaves nothing behind.
    const QString saved = m_dir.filePath(QStringLiteral("mine.m3u8"));
    {
        QFile old(saved);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x'));
    }
    QString suffix;
    bool asked = false;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    ASSERT_TRUE(SaveThroughTheMenu([&](QFileDialog& dialog) {
        suffix = dialog.defaultSuffix();
        mode = dialog.acceptMode();
        // The dialog asks before it replaces a file: yes.
        ModalAnswer confirm(
            [&asked](QWidget* box) {
                if (auto* message = qobject_cast<QMessageBox*>(box)) {
                    asked = true;
                    message->button(QMessageBox::Yes)->click();
                } else if (auto* other = qobject_cast<QDialog*>(box)) {
                    other->reject();
                }
            },
            &dialog);
        sourcestest::AnswerFileDialog(&dialog, m_dir.path(), {QStringLiteral("mine")});
    }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(suffix, QStringLiteral("m3u8"));
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_EQ(FileBytes(saved), "#EXTM3U\n" + music + "/b.mp3\n" + music +
                                    "/\x89\xb9\x8a\x79.mp3\n" + music + "/a.mp3\n");
    EXPECT_EQ(bar.Tracks().Count(), 3) << "saving keeps the list";
}

TEST_F(BarList, ACancelledSaveWritesNothing) {
    AddTracks({QStringLiteral("a.mp3")});
    ASSERT_TRUE(SaveThroughTheMenu([](QFileDialog& dialog) { dialog.reject(); }));
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*.m3u8")}), QStringList());
}

TEST_F(BarList, ClearingStopsClosesAndLeavesTheBarAsAtAFirstStart) {
    AddTracks({QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    bar.SetPlayMode(2);
    BarButton(bar, IDCANCEL)->click(); // plays b
    bar.OnCommand(IDC_PAUSE);
    ASSERT_EQ(bar.Paused(), 1);
    device.Clear();

    WatchMenu([this] { bar.ShowBarMenu(QPoint(10, 10)); }, ID_CLEAR_LIST);

    EXPECT_EQ(device.Commands(), (std::vector<std::string>{"stop mp_dev", "close mp_dev"}));
    EXPECT_EQ(bar.windowTitle(), QString::fromUtf8("Lumbra β"));
    EXPECT_EQ(TransportState(), "00000");
    EXPECT_EQ(TrackCombo(bar)->count(), 0);
    EXPECT_EQ(bar.Tracks().Count(), 0);
    EXPECT_EQ(bar.CurrentIndex(), -1);
    EXPECT_EQ(bar.PreviousIndex(), -1);
    EXPECT_EQ(bar.Paused(), 0);
    EXPECT_EQ(bar.DeviceOpened(), 0);
    EXPECT_TRUE(bar.CurrentName().isEmpty());

    // The next track added plays as the first one of a run: no close of an earlier open.
    device.Clear();
    AddTracks({QStringLiteral("c.mp3")});
    BarButton(bar, IDCANCEL)->click();
    EXPECT_EQ(device.Commands(), PlayEntryCommands(TrackPath(QStringLiteral("c.mp3")), true));
    EXPECT_EQ(bar.windowTitle(), QString::fromUtf8("LUM-BRA♪-c-PLAY"));
    EXPECT_EQ(TrackCombo(bar)->count(), 1);
}

} // namespace

namespace {

// A folder dropped just before the list is emptied: its tracks, still on their way, do not fill
// the emptied list again.
TEST_F(BarList, ClearingDropsTheTracksStillOnTheirWay) {
    const QString folder =
        MakeFolder(QStringLiteral("dropped"), {QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    bar.OnDropFiles({QFile::encodeName(folder)});
    // The loader hands its tracks over from the event loop, which has not run yet.
    ASSERT_TRUE(bar.TracksLoading());
    bar.OnCommand(ID_CLEAR_LIST);
    ASSERT_TRUE(WaitForTracks(bar));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.Tracks().Count(), 0);
    EXPECT_EQ(TrackCombo(bar)->count(), 0);
    EXPECT_EQ(TransportState(), "00000");
}

} // namespace
