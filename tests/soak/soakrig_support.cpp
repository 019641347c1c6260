#include "soakrig_support.h"

#include "bar_support.h"
#include "controlids.h"
#include "devicetestaccess.h"
#include "eventwaits.h"
#include "mcinotifyevent.h"
#include "settingkeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

// How often each kind of step comes, out of the sum of the weights.
constexpr int kWeights[] = {
    20, // play the shown track, often after picking another in the combo box
    8,  // play
    6,  // stop
    6,  // pause
    8,  // next
    6,  // previous
    4,  // any transport command, whatever the buttons offer
    7,  // a drop
    4,  // a play-mode change
    2,  // play-after-drop on or off
    10, // a track's file changed on disk
    4,  // time passes, so that tracks end by themselves
    3,  // a late notice of an earlier play
    3,  // the long track that plays is broken on disk, and time passes
};
static_assert(std::size(kWeights) == 14, "one weight per kind of step");

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// A step that has not finished after this long is a hang.
constexpr std::chrono::seconds kHang{60};

// Aborts the process, saying which step of which seed hung, when the step counter stands still.
class Watchdog {
public:
    Watchdog(const std::atomic<int>& step, unsigned seed)
        : m_thread([this, &step, seed] { Watch(step, seed); }) {}
    ~Watchdog() {
        {
            std::lock_guard guard(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Watch(const std::atomic<int>& step, unsigned seed) {
        std::unique_lock lock(m_mutex);
        int last = step.load();
        auto since = std::chrono::steady_clock::now();
        while (!m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_done; })) {
            const int now = step.load();
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > kHang) {
                std::fprintf(stderr, "soak: step %d of seed %u hangs\n", now, seed);
                std::abort();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

// The resident set now and at its peak, in kB.
std::pair<long, long> ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long rss = 0;
    long peak = 0;
    while (status >> key) {
        if (key == "VmRSS:")
            status >> rss;
        else if (key == "VmHWM:")
            status >> peak;
    }
    return {rss, peak};
}

} // namespace

SoakOptions SoakOptions::FromArguments(const QStringList& arguments, unsigned defaultSeed,
                                       int defaultSteps) {
    SoakOptions options{defaultSeed, defaultSteps};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QStringLiteral("--seed") && hasValue)
            options.seed = arguments[++i].toUInt();
        else if (argument == QStringLiteral("--steps") && hasValue)
            options.steps = arguments[++i].toInt();
    }
    return options;
}

SoakRig::SoakRig(const SoakOptions& options)
    : m_options(options), m_random(options.seed), m_startDirectory(QDir::currentPath()),
      m_music(m_dir.filePath(QStringLiteral("music"))),
      m_profile(m_dir.filePath(QStringLiteral("lumbra.ini"))),
      m_checks(m_bar, m_device, m_log, m_music, m_seen) {
    m_bar.SeedRandom(options.seed);
    qApp->installEventFilter(this);
}

SoakRig::~SoakRig() {
    qApp->removeEventFilter(this);
    // The start-up folder became the current directory; give the next test a clean start.
    QDir::setCurrent(m_startDirectory);
}

void SoakRig::Run() {
    m_startRssKb = ResidentKb().first;
    const Watchdog watchdog(m_step, m_options.seed);

    // Start-up loads the music folder and applies the after-adding rule, as a user's
    // start-up folder would.
    QFile ini(m_dir.filePath(QStringLiteral("lumbra.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[Lumbra Section]\nInit Path 1=" + m_music.Folder().toUtf8() +
               "\nDragAndDropPlay mode=" + QByteArray::number(m_options.seed % 2) +
               "\nPlay mode=2\n"));
    ini.close();
    m_bar.InitializeBar();
    m_checks.Expect(WaitForTracks(m_bar), "the startup folders load", "still loading after 20 s");
    QCoreApplication::processEvents();
    m_checks.AfterStep(0, "start-up");

    for (int step = 1; step <= m_options.steps; ++step) {
        m_step = step;
        m_seen.messages.clear();
        const Action action = Pick();
        ++m_actions[NameOf(action)];
        Perform(action);
        QCoreApplication::processEvents();
        m_checks.AfterStep(step, NameOf(action));
        // The first broken step says most; the steps after it would only follow from it.
        if (!m_checks.Failures().empty())
            break;
    }

    m_seen.messages.clear();
    m_bar.OnCommand(IDOK);
    QCoreApplication::processEvents();
    m_checks.Expect(m_bar.result() == IDOK, "the exit command ends the bar's run");
    m_checks.Expect(!DeviceTestAccess::IsPlaying(m_device, "mp_dev"),
                    "nothing plays after the exit command");
    // The list only grows, by a few hundred bytes a track; anything near this bound is a leak.
    // AddressSanitizer holds freed memory back, so there its leak check stands in for this.
    if (!kAddressSanitizer) {
        constexpr long kGrowthBoundKb = 100 * 1024;
        const long growthKb = ResidentKb().first - m_startRssKb;
        m_checks.Expect(growthKb < kGrowthBoundKb, "memory stays bounded",
                        std::to_string(growthKb) + " kB more than at the start");
    }
}

SoakRig::Action SoakRig::Pick() {
    int total = 0;
    for (const int weight : kWeights)
        total += weight;
    int drawn = static_cast<int>(m_random() % static_cast<unsigned>(total));
    int index = 0;
    while (drawn >= kWeights[index])
        drawn -= kWeights[index++];
    return static_cast<Action>(index);
}

void SoakRig::Perform(Action action) {
    const auto enabled = [this](int id) { return m_bar.IsControlEnabled(id); };
    const bool wasPlaying = DeviceTestAccess::IsPlaying(m_device, "mp_dev");
    const QString current = m_bar.CurrentName();
    switch (action) {
    case Action::PlayShown:
        PlayShown();
        break;
    case Action::Play:
        // The button, or the tray icon's left press, which plays whenever pause is off.
        if (enabled(IDC_PLAY) || !enabled(IDC_PAUSE))
            m_bar.OnCommand(IDC_PLAY);
        break;
    case Action::Stop:
        if (!enabled(IDC_STOP))
            break;
        m_bar.OnCommand(IDC_STOP);
        if (wasPlaying)
            m_checks.Expect(m_bar.windowTitle() == QString::fromUtf8("Lum-Bra♪-") + current +
                                                       QStringLiteral("-STOP") &&
                                !DeviceTestAccess::IsPlaying(m_device, "mp_dev"),
                            "stop ends the play and says so");
        break;
    case Action::Pause:
        if (!enabled(IDC_PAUSE))
            break;
        m_bar.OnCommand(IDC_PAUSE);
        if (wasPlaying)
            m_checks.Expect(m_bar.windowTitle() == QString::fromUtf8("Lum-Bra♪-") + current +
                                                       QStringLiteral("-PAUSE") &&
                                !DeviceTestAccess::IsPlaying(m_device, "mp_dev"),
                            "pause holds the play and says so");
        break;
    case Action::Next:
        m_bar.OnCommand(ID_NEXT_TRACK);
        break;
    case Action::Previous:
        m_bar.OnCommand(ID_PREV_TRACK);
        break;
    case Action::AnyCommand: {
        constexpr std::array<int, 6> kIds{IDCANCEL,  IDC_PLAY,      IDC_STOP,
                                          IDC_PAUSE, ID_NEXT_TRACK, ID_PREV_TRACK};
        m_bar.OnCommand(kIds[m_random() % kIds.size()]);
        break;
    }
    case Action::Drop:
        Drop();
        break;
    case Action::PlayMode:
        // Now and then a value only a hand-edited profile gives.
        m_bar.SetPlayMode(m_random() % 20 == 0 ? 5 : static_cast<int>(m_random() % 4));
        break;
    case Action::PlayAfterDrop:
        // As a profile edited by hand and read again; the play mode is kept as it is.
        m_profile.WriteInt(SettingKeys::kMainSection, SettingKeys::kDragAndDropPlayMode,
                           static_cast<int>(m_random() % 3));
        m_profile.WriteInt(SettingKeys::kMainSection, SettingKeys::kPlayMode, m_bar.PlayMode());
        m_bar.LoadSettings();
        break;
    case Action::ChangeFile: {
        // Half of the changes hit the file that is open, which may be playing.
        const QString opened = QFile::decodeName(m_bar.OpenedPath());
        if (m_music.ChangeTrack(m_random, opened) == opened && wasPlaying)
            ++m_playingChanges;
        break;
    }
    case Action::BreakPlaying:
        // The decoder meets the break within the time given: the play fails or ends.
        if (wasPlaying && m_music.BreakPlaying(m_random, QFile::decodeName(m_bar.OpenedPath()),
                                               static_cast<double>(PositionMs(m_device)) / 1000)) {
            ++m_playingChanges;
            RunEventsFor(std::chrono::milliseconds(400 + m_random() % 600));
        }
        break;
    case Action::Wait:
        RunEventsFor(std::chrono::milliseconds(1 + m_random() % 50));
        break;
    case Action::LateNotice: {
        // A notice the device posted before the command that ended its play was handled. A
        // play still going gets no end or failure of its own, since the device never sends one;
        // a failure only comes from a file that is broken now.
        const bool broken = !m_music.IsIntact(QFile::decodeName(m_bar.OpenedPath()));
        const std::array<int, 4> codes{mcinotify::kSuperseded, mcinotify::kAborted,
                                       wasPlaying ? mcinotify::kAborted : mcinotify::kSuccessful,
                                       wasPlaying || !broken ? mcinotify::kAborted
                                                             : mcinotify::kFailure};
        QCoreApplication::postEvent(&m_bar,
                                    new MciNotifyEvent(codes[m_random() % codes.size()], 1));
        break;
    }
    }
}

void SoakRig::PlayShown() {
    const int count = m_bar.Tracks().Count();
    // The user picks a track in the combo box first, or picks none.
    QComboBox& combo = *TrackCombo(m_bar);
    if (count > 0 && m_random() % 2 == 0)
        combo.setCurrentIndex(static_cast<int>(m_random() % (count + 1)) - 1);
    const int index = count == 1 ? 0 : combo.currentIndex();
    const CTrackEntry* entry = m_bar.Tracks().Find(index);
    const int before = m_bar.CurrentIndex();
    m_bar.OnCommand(IDCANCEL);
    if (entry == nullptr || !m_music.IsIntact(QFile::decodeName(entry->Path())))
        return;
    // A whole file plays at once; nothing else ran in between, since no message box opened.
    m_checks.Expect(m_bar.CurrentIndex() == index && m_bar.PreviousIndex() == before,
                    "play-shown makes the shown track current");
    m_checks.Expect(m_bar.windowTitle() == QString::fromUtf8("LUM-BRA♪-") + entry->DisplayName() +
                                               QStringLiteral("-PLAY"),
                    "play-shown names the track it plays", entry->Path().toStdString());
    m_checks.Expect(DeviceTestAccess::IsPlaying(m_device, "mp_dev"),
                    "play-shown plays a whole file", entry->Path().toStdString());
}

void SoakRig::Drop() {
    QList<QUrl> urls;
    const int items = 1 + static_cast<int>(m_random() % 3);
    for (int i = 0; i < items; ++i) {
        // Mostly tracks, sometimes a bad file or the like, now and then the whole folder, which
        // adds every track and bad file in it, or the track of another rate.
        const unsigned kind = m_random() % 40;
        const QStringList& choices = kind < 26 ? m_music.Tracks() : m_music.DropItems();
        const QString path = kind == 0 ? m_music.Folder()
                             : kind == 1
                                 ? m_music.OtherRateTrack()
                                 : choices[static_cast<qsizetype>(m_random() % choices.size())];
        urls.push_back(QUrl::fromLocalFile(path));
    }
    QMimeData mime;
    mime.setUrls(urls);
    const std::string buttonsBefore = SoakButtons(m_bar);
    const bool goesOn = m_bar.IsControlEnabled(IDC_PAUSE) || m_bar.Paused() == 1;
    const int tracksBefore = m_bar.Tracks().Count();
    const int playsBefore = m_log.PlaysStarted();
    const auto noticesBefore = m_notices;
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_bar, &enter);
    QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_bar, &drop);
    // The dropped paths are looked up off the GUI thread; what the drop did is there once its
    // load is done.
    m_checks.Expect(WaitForTracks(m_bar), "a drop's load ends", "still loading after 20 s");
    // A drop that starts nothing leaves a track that plays or is paused as it is, and only
    // offers the combo box and play-shown; otherwise the bar is ready with play off. The wait
    // for the load and a message box run events, so a notice may have changed the buttons
    // meanwhile.
    if (m_log.PlaysStarted() != playsBefore || !m_seen.messages.empty() ||
        m_notices != noticesBefore || m_bar.Tracks().Count() == tracksBefore)
        return;
    const std::string expected = goesOn ? buttonsBefore.substr(0, 3) + "11" : "00011";
    m_checks.Expect(SoakButtons(m_bar) == expected, "a drop that starts nothing keeps the play",
                    "buttons before " + buttonsBefore + ", expected " + expected);
}

bool SoakRig::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_bar && event->type() == MciNotifyEvent::EventType()) {
        const int code = static_cast<MciNotifyEvent*>(event)->Code();
        if (code == mcinotify::kFailure)
            m_seen.playsAtLastFailure = m_log.PlaysStarted();
        // Seen before the bar handles it, under the mode the bar will read.
        const bool modeChoosesNext = m_bar.PlayMode() >= 0 && m_bar.PlayMode() <= 3;
        if (code == mcinotify::kSuccessful && !modeChoosesNext)
            m_seen.playsAtLastUnfollowedEnd = m_log.PlaysStarted();
        ++m_notices[code];
    } else if (event->type() == QEvent::Show) {
        // Answered from inside its own modal loop, as a user presses OK.
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            m_seen.messages.push_back({box->windowTitle(), box->text()});
            ++m_messageCount;
            QMetaObject::invokeMethod(
                box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

const char* SoakRig::NameOf(Action action) {
    constexpr std::array kNames{
        "play-shown",  "play", "stop",        "pause",         "next",
        "previous",    "any",  "drop",        "play mode",     "play after drop",
        "file change", "wait", "late notice", "break playing",
    };
    static_assert(kNames.size() == std::size(kWeights), "one name per kind of step");
    return kNames[static_cast<std::size_t>(action)];
}

std::string SoakRig::Summary() const {
    const auto [rss, peak] = ResidentKb();
    std::string text = "soak: seed " + std::to_string(m_options.seed) + ", " +
                       std::to_string(m_options.steps) + " steps, " +
                       std::to_string(m_checks.Checked()) + " checked\n  steps:";
    for (const auto& [name, count] : m_actions)
        text += " " + name + " " + std::to_string(count) + ",";
    text += "\n  notices received:";
    for (const auto& [code, count] : m_notices)
        text += " code " + std::to_string(code) + " x" + std::to_string(count) + ",";
    text += "\n  file messages " + std::to_string(m_messageCount) + ", file changes " +
            std::to_string(m_music.Changes()) + " (" + std::to_string(m_playingChanges) +
            " while the file played), tracks " + std::to_string(m_bar.Tracks().Count()) +
            "\n  resident kB: start " + std::to_string(m_startRssKb) + ", end " +
            std::to_string(rss) + ", peak " + std::to_string(peak) + "\n";
    return text;
}
