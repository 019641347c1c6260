/*
 * Checks after a step of the soak run that the bar's title, buttons, indexes, combo box and
 * messages agree with one another and with the device. AfterStep first lets the bar catch up with
 * the device, then runs the three checks in turn. They use the device state kept in
 * m_devicePlaying, so that all judge the same moment. A broken rule goes to Fail, which stores it
 * with the step and the bar's state; nothing here stops the run.
 */
#include "soakchecks_support.h"

#include "bar_support.h"
#include "controlids.h"
#include "devicetestaccess.h"
#include "eventwaits.h"
#include "mpg123mediadevice.h"
#include "playerdialog.h"
#include "soakdevicelog_support.h"
#include "soakmusic_support.h"

#include <QComboBox>
#include <QFile>

#include <array>

namespace {

enum class Shown { Opened, Playing, Stopped, Paused, Ended };

// The texts are UTF-8, and the track's name stands between them.
struct TitleForm {
    const char* prefix;
    const char* suffix;
    Shown shown;
};

// The forms a title may take once a track was opened; the opened form, without a suffix,
// last, since every lower-case title starts like it.
constexpr std::array<TitleForm, 6> kForms{{
    {"LUM-BRA♪-", "-PLAY", Shown::Playing},
    {"Lum-Bra♪-", "-PLAY", Shown::Playing},
    {"Lum-Bra♪-", "-STOP", Shown::Stopped},
    {"Lum-Bra♪-", "-PAUSE", Shown::Paused},
    {"LUM-BRA♪-", "-end", Shown::Ended},
    {"Lum-Bra♪-", "", Shown::Opened},
}};

// An unparsed title keeps Shown::Opened, so it never counts as playing in AfterStep's wait;
// callers that need the name look at parsed first.
struct Title {
    bool parsed = false;
    Shown shown = Shown::Opened;
    QString name;
};

// "Lum-Bra♪-song-STOP" has 18 characters; less the prefix of 9 and the suffix of 5, the 4 of
// "song" remain. The length test keeps the two from sharing a dash: "Lum-Bra♪-STOP" has 13
// characters, not 14, and is an opened track named "STOP".
Title ParseTitle(const QString& title) {
    for (const TitleForm& form : kForms) {
        const QString prefix = QString::fromUtf8(form.prefix);
        const QString suffix = QString::fromUtf8(form.suffix);
        if (title.size() >= prefix.size() + suffix.size() && title.startsWith(prefix) &&
            title.endsWith(suffix))
            return {true, form.shown,
                    title.mid(prefix.size(), title.size() - prefix.size() - suffix.size())};
    }
    return {};
}

// Far more than a notice takes to arrive, even on a loaded machine; waited only when needed.
constexpr std::chrono::seconds kSettle{10};

} // namespace

SoakChecks::SoakChecks(CPlayerDialog& bar, Mpg123MediaDevice& device, const SoakDeviceLog& log,
                       const SoakMusic& music, const SoakSeen& seen)
    : m_bar(bar), m_device(device), m_log(log), m_music(music), m_seen(seen) {}

// The result of the wait is not used: if the bar never catches up, the check of the -PLAY title
// reports it.
void SoakChecks::AfterStep(int step, const char* stepName) {
    m_step = step;
    m_stepName = stepName;
    ++m_checked;
    // A play that has just ended or failed still shows "-PLAY" until its notice, already on
    // its way, has been handled. The device's state is read once more each time round and
    // then kept for the checks: a play may end at any moment, and no events run from here on,
    // so the bar cannot follow it before the checks are done.
    WaitUntil(
        [this] {
            // Read ahead of the return, whose short circuit would skip it under any other title
            // and leave the value of an earlier step.
            m_devicePlaying = DevicePlaying();
            return ParseTitle(m_bar.windowTitle()).shown != Shown::Playing || m_devicePlaying ||
                   FailedSincePlay() || EndedUnfollowed();
        },
        kSettle);
    CheckTransportAndTitle();
    CheckIndexesAndCombo();
    CheckMessages();
}

void SoakChecks::Expect(bool holds, const char* invariant, const std::string& detail) {
    if (!holds)
        Fail(invariant, detail);
}

// The buttons are compared as the string of SoakButtons. An empty list must show "00000";
// otherwise the rows are nothing to play, ready to play, and playing.
void SoakChecks::CheckTransportAndTitle() {
    const std::string buttons = SoakButtons(m_bar);
    const int count = m_bar.Tracks().Count();
    if (count == 0)
        Expect(buttons == "00000", "an empty list offers no transport");
    else
        Expect(buttons == "00011" || buttons == "01011" || buttons == "10111",
               "the buttons are a row of the enabling table");

    const bool playing = m_devicePlaying;
    const QString title = m_bar.windowTitle();
    // The start-up title is none of kForms, so it is dealt with before parsing.
    if (title == QString::fromUtf8("Lumbra β")) {
        Expect(m_bar.OpenedPath().isEmpty(), "the start-up title lasts until a track is opened");
        Expect(!playing, "the device plays only under a -PLAY title");
        return;
    }
    const Title parsed = ParseTitle(title);
    if (!parsed.parsed) {
        // Without a parsed form there is neither a name nor a state to check further.
        Fail("the title has one of the six forms", title.toStdString());
        return;
    }
    // A refused open leaves the previous track's title.
    if (parsed.name != m_bar.CurrentName() && !m_log.LastOpenFailed())
        Fail("the title names the current track", parsed.name.toStdString());
    switch (parsed.shown) {
    case Shown::Playing: {
        // A refused open shows the track it closed stopped; a track that ends under a mode
        // that picks nothing keeps its own title.
        if (!playing && !EndedUnfollowed())
            Fail("-PLAY only while the device plays");
        Expect(buttons == "10111", "-PLAY offers stop and pause");
        break;
    }
    case Shown::Stopped:
    case Shown::Paused:
    case Shown::Ended:
        // Positions 0 and 2 are IDC_STOP and IDC_PAUSE.
        Expect(buttons[0] == '0' && buttons[2] == '0',
               "a stopped, paused or ended title offers neither stop nor pause");
        // These states must also meet the rule for an opened title, that the device is silent.
        [[fallthrough]];
    case Shown::Opened:
        Expect(!playing, "the device plays only under a -PLAY title");
        break;
    }
}

// With 3 tracks an index may be -1 to 2; with none, only -1.
void SoakChecks::CheckIndexesAndCombo() {
    const int count = m_bar.Tracks().Count();
    const auto inRange = [count](int index) { return index >= -1 && index < count; };
    Expect(inRange(m_bar.CurrentIndex()), "the current index is -1 or a list index");
    Expect(inRange(m_bar.PreviousIndex()), "the previous index is -1 or a list index");
    const QComboBox& combo = *TrackCombo(m_bar);
    Expect(inRange(combo.currentIndex()), "the combo box selects -1 or an item");
    // Returns on a mismatch, since comparing items one by one would then only repeat the same
    // fault.
    if (combo.count() != count) {
        Fail("the combo box has one item per track", std::to_string(combo.count()) + " items");
        return;
    }
    // Entries never change, so each item is compared once.
    for (; m_mirrored < count; ++m_mirrored) {
        // m_mirrored carries over between steps: with 5 items compared and 7 now listed, only 5
        // and 6 are looked at. Find is given an index below count, so its result is used without a
        // test.
        const QString name = m_bar.Tracks().Find(m_mirrored)->DisplayName();
        Expect(combo.itemText(m_mirrored) == name, "combo item i shows track i's name",
               name.toStdString());
    }
}

void SoakChecks::CheckMessages() {
    const QString suffix = QString::fromUtf8("が読み込めません");
    for (const SoakMessage& message : m_seen.messages) {
        if (message.caption != QString::fromUtf8("ファイルが読み込めません") ||
            !message.text.endsWith(suffix)) {
            Fail("the only message is the file message",
                 (message.caption + QLatin1Char('|') + message.text).toStdString());
            continue;
        }
        // The message is the path followed by the suffix, so cutting the suffix leaves the path.
        const QString path = message.text.chopped(suffix.size());
        bool listed = false;
        // Entries hold encoded paths; they are decoded to compare with the message's text.
        for (const auto& entry : m_bar.Tracks())
            listed = listed || QFile::decodeName(entry.Path()) == path;
        Expect(listed, "the file message names a track of the list", path.toStdString());
        const auto opened = m_seen.changesAtOpen.find(path);
        // A path without a recorded open gets mark 0.
        const int openMark = opened == m_seen.changesAtOpen.end() ? 0 : opened->second;
        // Being whole now is not enough to blame the device: the file may have been changed after
        // its open and be whole again, which ChangedSince tells.
        Expect(!m_music.IsIntact(path) || m_music.ChangedSince(path, openMark),
               "a file that stayed whole since its open is never refused", path.toStdString());
    }
}

// A failure counts only until the next play starts: one noted at 4 plays holds while the log says
// 4 and lapses at 5.
bool SoakChecks::FailedSincePlay() const {
    return m_seen.playsAtLastFailure == m_log.PlaysStarted();
}

// Works by the same count of plays, for a track that ended with no other following it.
bool SoakChecks::EndedUnfollowed() const {
    return m_seen.playsAtLastUnfollowedEnd == m_log.PlaysStarted();
}

// Asks the device anew at each call, so the checks read m_devicePlaying instead.
bool SoakChecks::DevicePlaying() {
    return DeviceTestAccess::IsPlaying(m_device, "mp_dev");
}

std::string SoakButtons(const CPlayerDialog& bar) {
    std::string buttons;
    // The order is fixed by the strings and positions that CheckTransportAndTitle compares:
    // "10111" is everything enabled but IDC_PLAY.
    for (const int id : {IDC_STOP, IDC_PLAY, IDC_PAUSE, IDC_TRACKS, IDCANCEL})
        buttons += bar.IsControlEnabled(id) ? '1' : '0';
    return buttons;
}

// Describes the moment of the call, so Fail has to ask for it at once, before another step changes
// the bar.
std::string SoakChecks::State() const {
    return "title '" + m_bar.windowTitle().toStdString() + "', buttons " + SoakButtons(m_bar) +
           ", current " + std::to_string(m_bar.CurrentIndex()) + ", previous " +
           std::to_string(m_bar.PreviousIndex()) + ", tracks " +
           std::to_string(m_bar.Tracks().Count()) + ", mode " + std::to_string(m_bar.PlayMode()) +
           ", paused " + std::to_string(m_bar.Paused()) + ", failure since play " +
           std::to_string(FailedSincePlay()) + "\n  last commands:\n" + m_log.Recent();
}

void SoakChecks::Fail(const char* invariant, const std::string& detail) {
    // The first 20 failures are kept in full and the 21st adds "... and more". The size is then
    // 21, which meets neither condition, so later ones are dropped.
    constexpr std::size_t kKeptFailures = 20;
    if (m_failures.size() < kKeptFailures)
        m_failures.push_back("step " + std::to_string(m_step) + " (" + m_stepName + "): " +
                             invariant + (detail.empty() ? "" : ": " + detail) + "\n  " + State());
    else if (m_failures.size() == kKeptFailures)
        m_failures.push_back("... and more");
}
