// The tray icon: one icon in the desktop's notification area while the bar's window exists, with
// a fixed tooltip; its presses play, pause, open the properties sheet or show its menu. Where the
// desktop's tray host draws the icon's menu itself, the icon exports its menu.
#include "trayicon.h"

#include "barcommands.h"
#include "barmenu.h"
#include "controlids.h"
#include "desktoplog.h"
#include "texts.h"
#include "traymenuexport.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>

namespace trayicon {

namespace {

constexpr std::array<std::pair<QSystemTrayIcon::ActivationReason, PressNotice>, 3> kNotices{{
    {QSystemTrayIcon::Trigger, kPress},
    {QSystemTrayIcon::DoubleClick, kDoubleClick},
    {QSystemTrayIcon::Context, kMenuPress},
}};

// The tooltip's room, its terminating zero included.
constexpr qsizetype kToolTipBytes = 64;

// How often the bar looks for a tray host while the desktop has none.
constexpr int kTrayHostPollMs = 2000;

constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";

// Whether Qt shows the icon as a StatusNotifierItem, whose host calls the item's methods over
// D-Bus and draws the menu the item exports, rather than as an XEmbed window that gets the mouse
// presses and has no menu of its own. Qt takes the first when, at its first look, a watcher on the
// session bus has a host registered, and keeps to that for the life of the process. This asks the
// same, in the same way, once and just before Qt first looks, so that both agree.
bool ShownThroughStatusNotifier() {
    static const bool shown = [] {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        const QString service = QString::fromLatin1(kWatcherService);
        if (!bus.isConnected() || bus.interface() == nullptr ||
            !bus.interface()->isServiceRegistered(service))
            return false;
        QDBusInterface watcher(service, QString::fromLatin1(kWatcherPath), service, bus);
        return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
    }();
    return shown;
}

} // namespace

PressNotice NoticeFor(QSystemTrayIcon::ActivationReason reason) {
    for (const auto& [activation, notice] : kNotices) {
        if (activation == reason)
            return notice;
    }
    return kNoNotice;
}

QString ToolTipText(QByteArrayView utf8) {
    qsizetype length = std::min(utf8.size(), kToolTipBytes - 1);
    // Back off over continuation bytes so that the cut falls between characters.
    if (length < utf8.size()) {
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    return QString::fromUtf8(utf8.first(length));
}

} // namespace trayicon

TrayIcon::TrayIcon(BarCommands& bar, BarMenu& menu, const QIcon& icon)
    : m_bar(bar), m_menu(menu), m_icon(icon) {}

TrayIcon::~TrayIcon() = default;

void TrayIcon::Add() {
    if (m_notifyIcon != nullptr)
        return;
    const bool throughStatusNotifier = trayicon::ShownThroughStatusNotifier();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // The bar runs on without the icon and says nothing; the icon comes once a tray host
        // does. Qt decides at the icon's creation which kind of tray it talks to, so
        // the icon is created only then.
        WaitForHost();
        return;
    }
    QWidget& window = m_bar.Window();
    m_notifyIcon = new QSystemTrayIcon(m_icon, &window);
    m_notifyIcon->setToolTip(trayicon::ToolTipText(texts::kTrayTip));
    if (throughStatusNotifier) {
        // The host's Activate and ContextMenu come as D-Bus calls, and what they start can open
        // a box (a track that cannot be opened, the menu): it runs once the call has returned.
        // Double clicks never come this way, so the sheet is reached through the menu.
        connect(m_notifyIcon, &QSystemTrayIcon::activated, this, &TrayIcon::OnActivated,
                Qt::QueuedConnection);
        // Made after the icon, so that it outlives the icon that exports it.
        m_notifyIcon->setContextMenu(ExportedMenu());
    } else {
        // An XEmbed icon shows a menu set on it by itself at a right press; its menu is the
        // bar's own, shown at the notice.
        connect(m_notifyIcon, &QSystemTrayIcon::activated, this, &TrayIcon::OnActivated);
    }
    m_notifyIcon->show();
}

QMenu* TrayIcon::ExportedMenu() {
    if (m_trayMenu != nullptr)
        return &m_trayMenu->Menu();
    m_trayMenu = new TrayMenuExport(m_bar, m_menu, this);
    // Qt hands the host's click to the item once the host's D-Bus call has returned, so the
    // command (the sheet among them) runs outside it.
    connect(&m_trayMenu->Menu(), &QMenu::triggered, this,
            [this](const QAction* item) { OnMenuItem(item->data().toInt()); });
    return &m_trayMenu->Menu();
}

void TrayIcon::MenuMayHaveChanged() {
    if (m_trayMenu != nullptr)
        m_trayMenu->MayHaveChanged();
}

void TrayIcon::OnMenuItem(int id) {
    // The host can show the menu at any time; while the sheet is open, as the icon's notices.
    if (m_bar.SheetOpen())
        return;
    m_bar.OnCommand(id);
}

void TrayIcon::WaitForHost() {
    if (m_trayHostWait == nullptr) {
        m_trayHostWait = new QTimer(this);
        m_trayHostWait->setInterval(trayicon::kTrayHostPollMs);
        connect(m_trayHostWait, &QTimer::timeout, this, [this] {
            if (!QSystemTrayIcon::isSystemTrayAvailable())
                return;
            m_trayHostWait->stop();
            qCInfo(lcDesktop, "a tray host appeared; the tray icon is shown");
            Add();
        });
    }
    m_trayHostWait->start();
}

void TrayIcon::Remove() {
    if (m_trayHostWait != nullptr)
        m_trayHostWait->stop();
    if (m_notifyIcon == nullptr)
        return;
    // The exit may come from the icon's own menu, inside the press on the icon's window; hiding
    // or deleting the icon now would delete that window under the press. It goes once the press
    // has returned, at the latest with the bar.
    m_notifyIcon->deleteLater();
    m_notifyIcon = nullptr;
}

void TrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    if (const trayicon::PressNotice notice = trayicon::NoticeFor(reason);
        notice != trayicon::kNoNotice)
        OnPress(notice);
}

void TrayIcon::OnPress(trayicon::PressNotice notice) {
    // The sheet has disabled the bar; the icon's notices still arrive and are dropped here.
    if (m_bar.SheetOpen())
        return;
    switch (notice) {
    case trayicon::kPress:
        // An enabled pause button is the sign that a track plays.
        m_bar.OnCommand(m_bar.IsControlEnabled(IDC_PAUSE) ? IDC_PAUSE : IDC_PLAY);
        break;
    case trayicon::kDoubleClick:
        m_bar.OnCommand(IDC_PROPERTIES);
        break;
    case trayicon::kMenuPress:
        m_menu.ShowTrayMenu();
        break;
    case trayicon::kNoNotice:
        break;
    }
}
