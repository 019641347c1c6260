/*
 * Drives the bar for the tests without a user: it closes modal windows, answers popup menus,
 * prepares the profile and folders, and spells out the expected device commands. Modal windows and
 * menus block their caller in a nested event loop, so both watchers are timers that must be
 * started before the call under test and then fire inside that loop. What they see is recorded for
 * the test to check afterwards. The fixture's helpers keep the files they write in the test's
 * temporary folder, and its transport helpers turn the state of the buttons into short strings
 * that can be compared.
 */
#include "bar_support.h"

#include "bartestaccess.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// How often the closer looks for a modal window before it gives up (each look is one pass of
// the event loop, not a time).
constexpr int kLooks = 200;
} // namespace

namespace {

// Records the dialog before ending it, since its texts are read from the live widgets. A message
// box gives its own text; another dialog gives its non-empty labels, one per line.
void CloseActive(std::vector<SeenModal>& seenList) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr)
        return;
    SeenModal seen{dialog->windowTitle(), QString(), dialog->objectName()};
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        seen.text = box->text();
    } else {
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                texts.push_back(label->text());
        }
        seen.text = texts.join(QLatin1Char('\n'));
    }
    seenList.push_back(seen);
    // Ending the dialog lets the nested event loop return, so the blocked call under test goes on.
    dialog->done(QDialog::Accepted);
}

} // namespace

// An interval of 0 fires once per pass of the event loop, also in the loop of a modal window. The
// count of looks goes back to 0 with each window found, so the timer stops only after 200 passes
// in a row without one.
ModalCloser::ModalCloser() : m_timer(std::make_unique<QTimer>()) {
    m_timer->setInterval(0);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(),
                     [state = m_state, timer = m_timer.get(), looks = 0]() mutable {
                         if (++looks > kLooks) {
                             timer->stop();
                             return;
                         }
                         if (QApplication::activeModalWidget() != nullptr) {
                             looks = 0;
                             CloseActive(state->seen);
                         }
                     });
    m_timer->start();
}

// The timer goes with the closer, so windows are closed only within the closer's scope.
ModalCloser::~ModalCloser() = default;

bool WaitForTracks(const CPlayerDialog& bar) {
    return QTest::qWaitFor([&bar] { return !bar.TracksLoading(); }, 20000);
}

QComboBox* TrackCombo(const CPlayerDialog& bar) {
    auto* combo = qobject_cast<QComboBox*>(bar.Control(IDC_TRACKS));
    // A failed EXPECT does not end the test, and the null pointer is still returned.
    EXPECT_NE(combo, nullptr) << "the bar has no list of tracks";
    return combo;
}

QPushButton* BarButton(const CPlayerDialog& bar, int id) {
    auto* button = qobject_cast<QPushButton*>(bar.Control(id));
    EXPECT_NE(button, nullptr) << "the bar has no button " << id;
    return button;
}

QStringList MenuTexts(const QMenu& menu) {
    QStringList items;
    for (const QAction* action : menu.actions())
        items.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
    return items;
}

QStringList Utf8List(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list.push_back(QString::fromUtf8(text));
    return list;
}

SeenMenu WatchMenu(const std::function<void()>& action, int chooseId) {
    SeenMenu seen;
    // As the context of the timer, guard cancels a pending shot when the function is left. It is
    // declared after seen and so destroyed first, which keeps the lambda from writing to a dead
    // object.
    QObject guard;
    QTimer::singleShot(0, &guard, [&seen, chooseId] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        seen.shown = true;
        seen.items = MenuTexts(*menu);
        seen.topLeft = menu->pos();
        for (QAction* item : menu->actions()) {
            if (!item->isSeparator() && !item->isEnabled())
                seen.disabled << item->text();
            // The command id is kept in the action's data. An action without data reads as 0,
            // which is why 0 can mean that nothing is chosen.
            if (chooseId != 0 && !item->isSeparator() && item->data().toInt() == chooseId)
                menu->setActiveAction(item);
        }
        // If no item is active the menu is closed instead, so that action can return.
        if (chooseId != 0 && menu->activeAction() != nullptr)
            QTest::keyClick(menu, Qt::Key_Return);
        else
            menu->close();
    });
    // The shot is already queued. A menu that blocks here runs the event loop in which it fires.
    action();
    // Without a menu, the watch runs here and finds none.
    QCoreApplication::processEvents();
    return seen;
}

BarTest::BarTest() {
    device.SetResult("open type MPEGVideo alias mp_dev", 263); // "the device name is not known"
    // The members are built before this body runs, so the bar exists already; its session file is
    // moved into the test's folder before a test uses it.
    BarTestAccess::SetSessionPath(bar, SessionPath());
}

void BarTest::WriteProfile(const QString& text) const {
    QFile file(ProfilePath());
    // An ASSERT in a helper leaves only the helper; the calling test runs on, marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

QString BarTest::ProfileText() const {
    QFile file(ProfilePath());
    // A file that cannot be opened gives the same empty text as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString BarTest::MakeFolder(const QString& name, const QStringList& files) const {
    const QString folder = m_dir.filePath(name);
    QDir().mkpath(folder);
    for (const QString& file : files) {
        QFile touch(folder + QLatin1Char('/') + file);
        EXPECT_TRUE(touch.open(QIODevice::WriteOnly));
    }
    return folder;
}

void BarTest::AddTracks(const QStringList& fileNames) {
    for (const QString& name : fileNames)
        bar.AddTrack(name, TrackPath(name));
    bar.EnableTransport(1);
    // Play goes off after the transport is made ready, which leaves "00011": the list and the
    // play-shown button.
    bar.EnableControl(IDC_PLAY, false);
}

QString BarTest::TrackPath(const QString& fileName) const {
    return QStringLiteral("/music/") + fileName;
}

// For /music/a.mp3 as the first play this gives stop, open, capability twice and play; a later
// play has a close after the stop, six commands in all.
std::vector<std::string> BarTest::PlayEntryCommands(const QString& path, bool first) {
    std::vector<std::string> commands{"stop mp_dev"};
    if (!first)
        commands.push_back("close mp_dev");
    // The paths of these tests hold no quote, so the open command is the path in quotes.
    commands.push_back("open \"" + path.toStdString() + "\" type MPEGVideo alias mp_dev");
    commands.push_back("capability mp_dev can play wait");
    commands.push_back("capability mp_dev can play wait");
    commands.push_back("play mp_dev notify");
    return commands;
}

std::string BarTest::TransportState() const {
    std::string state;
    // The order of the ids fixes the place of each character: "10111" while a track plays has only
    // play off, "01011" after a stop has stop and pause off.
    for (const int id : {IDC_STOP, IDC_PLAY, IDC_PAUSE, IDC_TRACKS, IDCANCEL})
        state += Enabled(id) ? '1' : '0';
    return state;
}
