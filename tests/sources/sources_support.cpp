#include "sources_support.h"

#include "bar_support.h"

#include "bartestaccess.h"
#include "controlids.h"
#include "localpaths.h"
#include "settingkeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace sourcestest {

QList<QByteArray> Bytes(const QStringList& paths) {
    QList<QByteArray> bytes;
    for (const QString& path : paths)
        bytes.push_back(QFile::encodeName(path));
    return bytes;
}

// WriteOnly truncates, so a file already at this path is emptied.
QString Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    return path;
}

QByteArray TouchBytes(const QByteArray& path) {
    std::error_code error;
    const std::filesystem::path target(path.toStdString());
    // "/a/b/" creates the folder b itself; "/a/b/c.mp3" creates b here and the empty file c.mp3
    // below.
    std::filesystem::create_directories(path.endsWith('/') ? target : target.parent_path(), error);
    EXPECT_FALSE(error) << path.toStdString() << ": " << error.message();
    if (!path.endsWith('/')) {
        EXPECT_TRUE(std::ofstream(target).good()) << path.toStdString();
    }
    return path;
}

QByteArray CopyFixtureTo(const char* fixture, const QByteArray& path) {
    // The added slash makes TouchBytes create only the folder, leaving the file to copy_file.
    TouchBytes(localpaths::FolderOf(path) + '/');
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::path(LUMBRA_FIXTURE_DIR) / fixture,
                               path.toStdString(),
                               std::filesystem::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << fixture << " to " << path.toStdString() << ": " << error.message();
    return path;
}

QString MakeDir(const QString& path) {
    EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
    return path;
}

BarRig::BarRig() : m_startDirectory(QDir::currentPath()) {
    // The code is tied to this exact command, so opens that name a file still succeed.
    m_device.SetResult("open type MPEGVideo alias mp_dev", 263);
    m_profile = std::make_unique<Profile>(m_dir.filePath(QStringLiteral("lumbra.ini")));
}

BarRig::~BarRig() {
    // The bar goes first, while the device, profile and message list it reaches are still alive.
    m_bar.reset();
    // Folder scans and dialogs move the current directory; give the next test a clean start.
    QDir::setCurrent(m_startDirectory);
}

void BarRig::WriteSetting(QLatin1StringView key, const QString& value) {
    m_profile->WriteString(QString(SettingKeys::kMainSection), QString(key), value);
}

void BarRig::WriteSetting(QLatin1StringView key, int value) {
    m_profile->WriteInt(QString(SettingKeys::kMainSection), QString(key), value);
}

void BarRig::Start() {
    m_bar = std::make_unique<CPlayerDialog>(m_device, *m_profile);
    BarTestAccess::SetSessionPath(*m_bar, SessionPath());
    WatchMessages();
    m_bar->InitializeBar();
    EXPECT_TRUE(WaitForTracks());
}

bool BarRig::WaitForTracks() const {
    return ::WaitForTracks(*m_bar);
}

void BarRig::WatchMessages() {
    // A message box would block the test; record and close any that appears.
    auto* timer = new QTimer(m_bar.get());
    QObject::connect(timer, &QTimer::timeout, m_bar.get(), [this] {
        // Other modal dialogs are left alone, so a ModalAnswer can deal with them.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // This is the body text of the box, not its window title.
            m_messages.push_back(box->text());
            box->done(QMessageBox::Ok);
        }
    });
    timer->start(5);
}

Transport BarRig::TransportState() const {
    // Filled by position: the order must match the fields of Transport, or the states swap without
    // a compile error. IDCANCEL lands in playShown.
    return {m_bar->IsControlEnabled(IDC_STOP), m_bar->IsControlEnabled(IDC_PLAY),
            m_bar->IsControlEnabled(IDC_PAUSE), m_bar->IsControlEnabled(IDC_TRACKS),
            m_bar->IsControlEnabled(IDCANCEL)};
}

std::vector<std::pair<QString, QString>> BarRig::Tracks() const {
    std::vector<std::pair<QString, QString>> tracks;
    for (const CTrackEntry& entry : m_bar->Tracks())
        tracks.emplace_back(entry.DisplayName(), QFile::decodeName(entry.Path()));
    return tracks;
}

QList<QByteArray> BarRig::TrackPaths() const {
    QList<QByteArray> paths;
    // Copies of their own: the entries' texts go with the bar.
    for (const CTrackEntry& entry : m_bar->Tracks())
        paths.push_back(entry.Path());
    return paths;
}

QStringList BarRig::ComboItems() const {
    QStringList items;
    const QComboBox* combo = TrackCombo(*m_bar);
    // A bar without the combo box gives the same empty list as an empty box.
    if (combo == nullptr)
        return items;
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        items.push_back(QString(text.constData(), text.size())); // a copy that outlives the bar
    }
    return items;
}

QString BarRig::ComboShown() const {
    const QComboBox* combo = TrackCombo(*m_bar);
    return combo == nullptr ? QString() : combo->currentText();
}

std::vector<std::string> BarRig::PlayCommandsFor(const QByteArray& path) const {
    // The paths of these tests hold no quote, so the open command is the path in quotes.
    return {"open \"" + path.toStdString() + "\" type MPEGVideo alias mp_dev",
            "capability mp_dev can play wait", "play mp_dev notify"};
}

std::vector<std::string> BarRig::PlayCommandsFor(const QString& path) const {
    return PlayCommandsFor(QFile::encodeName(path));
}

bool BarRig::SentAll(const std::vector<std::string>& expected) const {
    // The commands appear in this order, possibly with others between them.
    const auto sent = m_device.Commands();
    auto at = sent.begin();
    for (const auto& command : expected) {
        at = std::find(at, sent.end(), command);
        if (at == sent.end())
            return false;
        // Steps past the match, so a command expected twice must be sent twice. With A, B, C sent,
        // {A, C} passes, while {C, A} and {A, A} fail.
        ++at;
    }
    return true;
}

ModalAnswer::ModalAnswer(std::function<void(QWidget*)> action, QWidget* except)
    : m_timer(new QTimer) {
    m_timer->setInterval(5);
    // The timer is also the context object, so deleting it drops the connection and the lambda
    // that holds this.
    QObject::connect(m_timer, &QTimer::timeout, m_timer,
                     [this, action = std::move(action), except] {
                         QWidget* modal = QApplication::activeModalWidget();
                         // Keeps polling while there is no modal widget, while it is the excepted
                         // one, or before it is visible.
                         if (modal == nullptr || modal == except || !modal->isVisible())
                             return;
                         // Stopped before the action runs: an action that opens an event loop of
                         // its own would otherwise be called again on the next tick.
                         m_timer->stop();
                         m_answered = true;
                         action(modal);
                     });
    m_timer->start();
}

ModalAnswer::~ModalAnswer() {
    delete m_timer;
}

QFileDialog* ExpectFileDialog(QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog == nullptr) {
        ADD_FAILURE() << "no file dialog";
        if (auto* other = qobject_cast<QDialog*>(modal))
            other->reject();
    }
    return dialog;
}

void AnswerFileDialog(QWidget* dialog, const QString& folder, const QStringList& names) {
    auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
    auto* nameEdit = fileDialog == nullptr
                         ? nullptr
                         : fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (nameEdit == nullptr) {
        ADD_FAILURE() << "not a non-native file dialog: " << dialog->metaObject()->className();
        // Rejecting ends the dialog's exec(), so the test fails instead of hanging.
        if (auto* other = qobject_cast<QDialog*>(dialog))
            other->reject();
        return;
    }
    // The folder is set before the names, which are relative to it.
    fileDialog->setDirectory(folder);
    QStringList quoted;
    // One name is typed bare, as a.mp3; several are each quoted and joined by spaces, as "a.mp3"
    // "b.mp3".
    for (const QString& name : names)
        quoted.push_back(names.size() == 1 ? name : QLatin1Char('"') + name + QLatin1Char('"'));
    nameEdit->setText(quoted.join(QLatin1Char(' ')));
    // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the
    // override still runs.
    static_cast<QDialog*>(fileDialog)->accept(); // QFileDialog::accept, through the slot
}

} // namespace sourcestest
