#pragma once

#include "controlids.h"
#include "playerdialog.h"
#include "profile.h"
#include "recordingdevice.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QMenu;
class QPushButton;

// The bar's controls, found by their ids as the bar's own code finds them.
QComboBox* TrackCombo(const CPlayerDialog& bar);
QPushButton* BarButton(const CPlayerDialog& bar, int id);

// Runs the event loop until the bar's loads of tracks (drops, opens, startup folders, the
// add-files dialog) are done, or at most 20 s; false if they were not.
bool WaitForTracks(const CPlayerDialog& bar);

// The menu's items as text, a separator as "-".
QStringList MenuTexts(const QMenu& menu);
QStringList Utf8List(std::initializer_list<const char*> texts);

// What a popup menu that opened during WatchMenu showed.
struct SeenMenu {
    bool shown = false;
    QStringList items;
    QStringList disabled; // the texts of the items shown greyed out
    QPoint topLeft;       // on the screen
};

// Runs action; a popup menu that opens meanwhile is recorded and then closed, or, with
// chooseId, that item is chosen with the keyboard.
SeenMenu WatchMenu(const std::function<void()>& action, int chooseId = 0);

// A modal window (message box, about box) that appeared while the watcher was armed: its caption
// and the texts of its labels.
struct SeenModal {
    QString caption;
    QString text;
    QString objectName;
};

// Closes every modal window that opens while a test runs, recording what it showed. Arm it before
// the call that may open one; it re-arms itself for the next one.
class ModalCloser {
public:
    ModalCloser();
    ~ModalCloser();
    ModalCloser(const ModalCloser&) = delete;
    ModalCloser& operator=(const ModalCloser&) = delete;
    const std::vector<SeenModal>& Seen() const { return m_state->seen; }

private:
    struct State {
        std::vector<SeenModal> seen;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::unique_ptr<QTimer> m_timer;
};

// A bar on a recording device and a profile in a fresh folder. The device refuses the start-up
// probe, as the real device does.
class BarTest : public testing::Test {
protected:
    BarTest();

    QString ProfilePath() const { return m_dir.filePath(QStringLiteral("lumbra.ini")); }
    QString SessionPath() const { return m_dir.filePath(QStringLiteral("session.m3u8")); }
    // Writes the profile file as a user would, before the bar reads it.
    void WriteProfile(const QString& text) const;
    QString ProfileText() const;
    // A folder under the test's folder holding empty files with these names.
    QString MakeFolder(const QString& name, const QStringList& files) const;
    // Appends tracks as the start-up does: ready, then play off.
    void AddTracks(const QStringList& fileNames);
    QString TrackPath(const QString& fileName) const;
    // The commands PlayEntry sends for this path when no open was attempted before (first) or
    // when one was (later).
    static std::vector<std::string> PlayEntryCommands(const QString& path, bool first);

    bool Enabled(int id) const { return bar.IsControlEnabled(id); }
    // stop, play, pause, combo, play-shown as "1"/"0" characters.
    std::string TransportState() const;

    QTemporaryDir m_dir;
    RecordingDevice device;
    Profile profile{ProfilePath()};
    CPlayerDialog bar{device, profile};
};
