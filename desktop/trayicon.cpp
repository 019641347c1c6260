// The tray icon: one icon in the desktop's notification area while the bar's window exists, with
// a fixed tooltip; its presses play, pause, open the properties sheet or show its menu.
#include "trayicon.h"

#include "controlids.h"
#include "playerdialog.h"
#include "texts.h"

#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>

namespace trayicon {

namespace {

constexpr std::array<std::pair<QSystemTrayIcon::ActivationReason, int>, 3> kNotices{{
    {QSystemTrayIcon::Trigger, kLeftButtonDown},
    {QSystemTrayIcon::DoubleClick, kLeftButtonDoubleClick},
    {QSystemTrayIcon::Context, kRightButtonDown},
}};

// The tooltip's room, its terminating zero included.
constexpr qsizetype kToolTipBytes = 64;

// How often the bar looks for a tray host while the desktop has none.
constexpr int kTrayHostPollMs = 2000;

} // namespace

int NoticeFor(QSystemTrayIcon::ActivationReason reason) {
    for (const auto& [activation, notice] : kNotices) {
        if (activation == reason)
            return notice;
    }
    return 0;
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

void CPlayerDialog::AddTrayIcon() {
    if (m_notifyIcon != nullptr)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // The bar runs on without the icon and says nothing; the icon comes once a tray host
        // does. The platform decides at the icon's creation which kind of tray it talks to, so
        // the icon is created only then.
        WaitForTrayHost();
        return;
    }
    m_notifyIcon = new QSystemTrayIcon(m_appIcon, this);
    m_notifyIcon->setToolTip(trayicon::ToolTipText(texts::kTrayTip));
    connect(m_notifyIcon, &QSystemTrayIcon::activated, this, &CPlayerDialog::OnTrayActivated);
    m_notifyIcon->show();
}

void CPlayerDialog::WaitForTrayHost() {
    if (m_trayHostWait == nullptr) {
        m_trayHostWait = new QTimer(this);
        m_trayHostWait->setInterval(trayicon::kTrayHostPollMs);
        connect(m_trayHostWait, &QTimer::timeout, this, [this] {
            if (!QSystemTrayIcon::isSystemTrayAvailable())
                return;
            m_trayHostWait->stop();
            AddTrayIcon();
        });
    }
    m_trayHostWait->start();
}

void CPlayerDialog::RemoveTrayIcon() {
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

void CPlayerDialog::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    if (const int notice = trayicon::NoticeFor(reason); notice != 0)
        OnTrayIcon(notice);
}

void CPlayerDialog::OnTrayIcon(int mouseMessage) {
    // The sheet has disabled the bar; the icon's notices still arrive and are dropped here.
    if (m_propertySheetOpen != 0)
        return;
    switch (mouseMessage) {
    case trayicon::kLeftButtonDown:
        // An enabled pause button is the sign that a track plays.
        OnCommand(IsControlEnabled(IDC_PAUSE) ? IDC_PAUSE : IDC_PLAY);
        break;
    case trayicon::kLeftButtonDoubleClick:
        OnCommand(IDC_PROPERTIES);
        break;
    case trayicon::kRightButtonDown:
        ShowTrayMenu();
        break;
    default:
        break; // moves, releases and the other buttons
    }
}
