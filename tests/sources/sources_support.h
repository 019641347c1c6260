#pragma once

// Helpers of the track-source tests: real folders, the bar on a temporary profile, and a way to
// answer the modal dialogs that a command opens.
#include "playerdialog.h"
#include "profile.h"
#include "recordingdevice.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

class QFileDialog;

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace sourcestest {

// The paths as the file system's bytes, for the handlers that take them so.
QList<QByteArray> Bytes(const QStringList& paths);

// Creates an empty file (and its parent folders); returns its path.
QString Touch(const QString& path);
// The same for a path given as the file system's bytes (a name that need not be UTF-8): creates
// the folders on the way and, unless the path ends in "/", an empty file; returns the path.
QByteArray TouchBytes(const QByteArray& path);
// Copies the MP3 fixture of that name to path (bytes); returns path.
QByteArray CopyFixtureTo(const char* fixture, const QByteArray& path);
// Creates a folder (and its parents); returns its path.
QString MakeDir(const QString& path);

// The five transport controls' enabled states: stop, play, pause, combo box, play-shown.
struct Transport {
    bool stop, play, pause, combo, playShown;
    bool operator==(const Transport&) const = default;
};
inline constexpr Transport kAllOff{false, false, false, false, false};
inline constexpr Transport kReadyNotPlaying{false, false, false, true, true};
inline constexpr Transport kPlaying{true, false, true, true, true};

// The bar on a profile in its own temporary folder; the start-up probe is refused, as the real
// device refuses it, so that start-up shows no message.
class BarRig {
public:
    BarRig();
    ~BarRig();

    // Writes one key of the main section before the bar starts.
    void WriteSetting(QLatin1StringView key, const QString& value);
    void WriteSetting(QLatin1StringView key, int value);
    // InitializeBar, as the framework runs it once the window exists, and the startup folders'
    // load that it starts.
    void Start();
    // Waits until the bar's loads of tracks are done (WaitForTracks); false if they were not.
    bool WaitForTracks() const;
    // The bar's session file, in the rig's folder.
    QString SessionPath() const { return m_dir.filePath(QStringLiteral("session.m3u8")); }

    Transport TransportState() const;
    // (display name, path) of every entry, head to tail; the path decoded as Qt decodes names.
    std::vector<std::pair<QString, QString>> Tracks() const;
    // The paths of every entry as they are kept, head to tail.
    QList<QByteArray> TrackPaths() const;
    QStringList ComboItems() const;
    QString ComboShown() const;
    // The commands that would play path through the play-shown command.
    std::vector<std::string> PlayCommandsFor(const QByteArray& path) const;
    std::vector<std::string> PlayCommandsFor(const QString& path) const;
    bool SentAll(const std::vector<std::string>& expected) const;

    QTemporaryDir m_dir;
    RecordingDevice m_device;
    std::unique_ptr<Profile> m_profile;
    std::unique_ptr<CPlayerDialog> m_bar;
    QString m_startDirectory;
    // Titles of any message boxes that start-up or a command showed (they are closed at once).
    QStringList m_messages;

private:
    void WatchMessages();
};

// Runs action on the next modal widget that is not `except`, once it is showing. Dialogs opened
// by exec() are found through QApplication::activeModalWidget(). Create it before the command
// that opens the dialog; when it goes out of scope unanswered it stops watching.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> action, QWidget* except = nullptr);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    bool Answered() const { return m_answered; }

private:
    QTimer* m_timer;
    bool m_answered = false;
};

// The modal widget as a file dialog; when it is something else, the test fails and it is closed.
QFileDialog* ExpectFileDialog(QWidget* modal);

// Answers a non-native QFileDialog: goes to folder, types names into its name box, accepts.
void AnswerFileDialog(QWidget* dialog, const QString& folder, const QStringList& names);

} // namespace sourcestest
