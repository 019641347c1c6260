// Files the player is asked to open from outside the bar (its command line, a later start, the
// desktop through MPRIS) on a real bar and the real one-player socket: what plays, and that the
// message of a file that cannot be read opens only after the request has its answer, one at a
// time.
#include "bar_support.h"

#include "eventwaits.h"
#include "localconnection.h"
#include "mcierror.h"
#include "mediaremote.h"
#include "mpris.h"
#include "playerapp.h"
#include "singleinstance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Counts the message boxes as they are shown, before their event loop runs, and closes each
// from its event loop.
class BoxWatcher : public QObject {
public:
    BoxWatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~BoxWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    int shown = 0;
    QString caption; // of the last one
    QString text;
    bool keepFirstOpen = false; // the test closes the first one itself
    std::function<void(QMessageBox&)> onShow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                ++shown;
                caption = box->windowTitle();
                text = box->text();
                if (onShow)
                    onShow(*box);
                if (!(keepFirstOpen && shown == 1))
                    QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
            }
        }
        return false;
    }
};

// A later start on a thread of its own; finished is set once it has its answer.
class LaterStart {
public:
    LaterStart(const SingleInstance::Place& place, const QList<QByteArray>& paths)
        : m_thread([this, place, paths] {
              SingleInstance instance(place);
              m_role = instance.Claim(paths);
              m_finished = true;
          }) {}
    ~LaterStart() { m_thread.join(); }
    LaterStart(const LaterStart&) = delete;
    LaterStart& operator=(const LaterStart&) = delete;

    bool Finished() const { return m_finished; }
    // Runs the event loop until the start has its answer.
    SingleInstance::Role Wait() {
        while (!m_finished)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return m_role;
    }
    // Waits for the answer without running the event loop, for at most deadlineMs.
    bool AnsweredWithout(int deadlineMs) const {
        QElapsedTimer waited;
        waited.start();
        while (!m_finished && waited.elapsed() < deadlineMs)
            QThread::msleep(5);
        return m_finished;
    }

private:
    std::atomic<bool> m_finished = false;
    SingleInstance::Role m_role = SingleInstance::Role::Failed;
    std::thread m_thread;
};

class OpenRequestsTest : public BarTest {
protected:
    void Start(int playAfterDrop) {
        WriteProfile(
            QStringLiteral("[Lumbra Section]\nDragAndDropPlay mode=%1\n").arg(playAfterDrop));
        ModalCloser closer;
        bar.InitializeBar();
        ASSERT_EQ(instance.Claim({}), SingleInstance::Role::Primary);
    }
    // Takes the requests as the player does: the command line's paths now, then hand-overs.
    void Serve(const QList<QByteArray>& commandLine = {}) {
        CPlayerApp::TakeOpenRequests(instance, remote, commandLine);
        instance.StartAccepting();
    }
    // A file the device cannot read.
    QByteArray Unreadable(const QString& name) {
        const QString path = MakeFolder(QStringLiteral("bad"), {name}) + QLatin1Char('/') + name;
        device.SetPrefixResult("open \"" + QFile::encodeName(path).toStdString(),
                               mcierror::kFileNotFound);
        return QFile::encodeName(path);
    }
    MprisPlayerAdaptor& Adaptor() { return *mpris.findChild<MprisPlayerAdaptor*>(); }
    QTemporaryDir m_lockDir;
    MediaRemote remote{bar};
    MprisService mpris{remote};
    SingleInstance instance{{m_lockDir.path(), true}};
    const SingleInstance::Place place{m_lockDir.path(), true};
};

} // namespace

enum class Source { CommandLine, HandOver, OpenUri, Drop };

struct OpenCase {
    const char* name;
    Source source;
    int playAfterDrop;
    const char* title; // after the request
};

class OpenWhatPlays : public OpenRequestsTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(OpenWhatPlays, AnOpenPlaysTheFirstTrackItAddedADropFollowsItsSetting) {
    const OpenCase& c = GetParam();
    Start(c.playAfterDrop);
    // A track already listed, then a file and a folder of two.
    AddTracks({QStringLiteral("a.mp3")});
    ASSERT_EQ(bar.windowTitle(), QString::fromUtf8("Lumbra β"));
    const QString folder =
        MakeFolder(QStringLiteral("more"), {QStringLiteral("c.mp3"), QStringLiteral("d.mp3")});
    const QString file =
        MakeFolder(QStringLiteral("one"), {QStringLiteral("b.mp3")}) + QStringLiteral("/b.mp3");
    const QList<QByteArray> paths{QFile::encodeName(file), QFile::encodeName(folder)};

    switch (c.source) {
    case Source::CommandLine:
        Serve(paths);
        break;
    case Source::HandOver: {
        Serve();
        LaterStart later(place, paths);
        EXPECT_EQ(later.Wait(), SingleInstance::Role::HandedOver);
        break;
    }
    case Source::OpenUri:
        Adaptor().OpenUri(QUrl::fromLocalFile(file).toString() + QStringLiteral("\r\n") +
                          QUrl::fromLocalFile(folder).toString());
        break;
    case Source::Drop:
        bar.OnDropFiles(paths);
        break;
    }
    EXPECT_TRUE(WaitUntil([&] { return bar.Tracks().Count() == 4; }));
    EXPECT_EQ(bar.windowTitle(), QString::fromUtf8(c.title));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, OpenWhatPlays,
    testing::Values(
        OpenCase{"CommandLinePlayAfterDropOff", Source::CommandLine, 0, "LUM-BRA♪-b-PLAY"},
        OpenCase{"CommandLinePlayAfterDropOn", Source::CommandLine, 1, "LUM-BRA♪-b-PLAY"},
        OpenCase{"HandOverPlayAfterDropOff", Source::HandOver, 0, "LUM-BRA♪-b-PLAY"},
        OpenCase{"HandOverPlayAfterDropOn", Source::HandOver, 1, "LUM-BRA♪-b-PLAY"},
        OpenCase{"OpenUriPlayAfterDropOff", Source::OpenUri, 0, "LUM-BRA♪-b-PLAY"},
        OpenCase{"OpenUriPlayAfterDropOn", Source::OpenUri, 1, "LUM-BRA♪-b-PLAY"},
        OpenCase{"DropPlayAfterDropOff", Source::Drop, 0, "Lumbra β"},
        // A drop with play after drop plays the last track it added.
        OpenCase{"DropPlayAfterDropOn", Source::Drop, 1, "LUM-BRA♪-d-PLAY"}),
    [](const testing::TestParamInfo<OpenCase>& row) { return std::string(row.param.name); });

TEST_F(OpenRequestsTest, APlayerThatTookAHandOverHasNotLoadedQtNetwork) {
    Start(0);
    Serve();
    LaterStart later(place, {});
    EXPECT_EQ(later.Wait(), SingleInstance::Role::HandedOver);
    // Its libraries (and theirs) would cost the player memory for a socket it serves itself.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libQt6Core")); // the list is read
    EXPECT_FALSE(mapped.contains("libQt6Network"));
}

TEST_F(OpenRequestsTest, AFileThatCannotBeReadShowsItsMessageOnceAndTheRestIsAdded) {
    Start(0);
    Serve();
    const QByteArray bad = Unreadable(QStringLiteral("bad.mp3"));
    const QString good =
        MakeFolder(QStringLiteral("good"), {QStringLiteral("g.mp3")}) + QStringLiteral("/g.mp3");
    BoxWatcher boxes;
    remote.Open({bad, QFile::encodeName(good)});
    ASSERT_TRUE(WaitForTracks(bar));
    for (int pass = 0; pass < 20; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(boxes.shown, 1);
    EXPECT_EQ(boxes.caption, QString::fromUtf8("ファイルが読み込めません"));
    EXPECT_EQ(boxes.text, QFile::decodeName(bad) + QString::fromUtf8("が読み込めません"));
    EXPECT_EQ(bar.Tracks().Count(), 2);
    // The bar goes on: the good track plays from the list.
    bar.ComboSetCurSel(1);
    bar.OnCommand(IDCANCEL);
    EXPECT_EQ(bar.windowTitle(), QString::fromUtf8("LUM-BRA♪-g-PLAY"));
}

TEST_F(OpenRequestsTest, AHandOverHasItsAnswerBeforeItsFileMessageOpens) {
    Start(1);
    Serve();
    const QByteArray bad = Unreadable(QStringLiteral("bad.mp3"));
    BoxWatcher boxes;
    LaterStart later(place, {bad});
    bool answeredFirst = false;
    qsizetype connectionsLeft = -1;
    // While the box is shown the event loop does not run here: the answer must be out already,
    // and the connection done with, so that the box's own event loop does not run inside its
    // notice.
    boxes.onShow = [&](QMessageBox&) {
        answeredFirst = later.AnsweredWithout(20000);
        connectionsLeft = instance.findChildren<LocalConnection*>().size();
    };
    EXPECT_EQ(later.Wait(), SingleInstance::Role::HandedOver);
    EXPECT_TRUE(WaitUntil([&] { return boxes.shown == 1; }));
    EXPECT_TRUE(answeredFirst);
    EXPECT_EQ(connectionsLeft, 0);
    EXPECT_EQ(boxes.caption, QString::fromUtf8("ファイルが読み込めません"));
}

TEST_F(OpenRequestsTest, AFloodOfFailingHandOversShowsOneBoxAndWritesTheRest) {
    Start(1);
    Serve();
    constexpr int kFlood = 20;
    std::vector<QByteArray> bad;
    for (int i = 0; i <= kFlood; ++i)
        bad.push_back(Unreadable(QStringLiteral("bad%1.mp3").arg(i)));
    BoxWatcher boxes;
    boxes.keepFirstOpen = true;
    std::string errors;
    // With the first box open (its own event loop running), the flood arrives.
    boxes.onShow = [&](QMessageBox& box) {
        QTimer::singleShot(0, &box, [&, target = &box] {
            testing::internal::CaptureStderr();
            for (int i = 1; i <= kFlood; ++i) {
                LaterStart later(place, {bad.at(i)});
                EXPECT_EQ(later.Wait(), SingleInstance::Role::HandedOver);
                EXPECT_TRUE(WaitUntil([&] { return bar.Tracks().Count() == i + 1; }));
                QCoreApplication::processEvents();
            }
            // Only the player's own lines, not those of Qt's platform plugin.
            for (const QByteArray& line :
                 QByteArray::fromStdString(testing::internal::GetCapturedStderr()).split('\n')) {
                if (line.startsWith("lumbra.app: "))
                    errors += line.toStdString() + '\n';
            }
            target->done(QMessageBox::Ok);
        });
    };
    LaterStart first(place, {bad.at(0)});
    EXPECT_EQ(first.Wait(), SingleInstance::Role::HandedOver);
    EXPECT_TRUE(WaitUntil([&] { return !errors.empty(); }));

    EXPECT_EQ(boxes.shown, 1);
    std::string expected;
    for (int i = 1; i <= kFlood; ++i)
        expected += "lumbra.app: ファイルが読み込めません: " + bad.at(i).toStdString() +
                    "が読み込めません\n";
    EXPECT_EQ(errors, expected);

    // The bar still answers: a good file handed over plays.
    boxes.onShow = nullptr;
    const QString good =
        MakeFolder(QStringLiteral("good"), {QStringLiteral("g.mp3")}) + QStringLiteral("/g.mp3");
    LaterStart last(place, {QFile::encodeName(good)});
    EXPECT_EQ(last.Wait(), SingleInstance::Role::HandedOver);
    EXPECT_TRUE(
        WaitUntil([&] { return bar.windowTitle() == QString::fromUtf8("LUM-BRA♪-g-PLAY"); }));
    EXPECT_EQ(boxes.shown, 1);
}

TEST_F(OpenRequestsTest, OpenUriReturnsBeforeItsFileMessageOpens) {
    Start(0);
    const QByteArray bad = Unreadable(QStringLiteral("bad.mp3"));
    BoxWatcher boxes;
    Adaptor().OpenUri(QUrl::fromLocalFile(QFile::decodeName(bad)).toString());
    EXPECT_EQ(boxes.shown, 0);
    EXPECT_TRUE(WaitUntil([&] { return boxes.shown == 1; }));
    EXPECT_EQ(boxes.caption, QString::fromUtf8("ファイルが読み込めません"));
}
