// The bar's desktop integration, handed on to TrayIcon, BarMenu, SurfaceDrag and alwaysontop
// (desktop/).
#include "playerdialog.h"

#include "alwaysontop.h"
#include "surfacedrag.h"

#include <QContextMenuEvent>

// Does not store the value: InitializeBar and ApplySheetSettings set m_alwaysOnTop themselves, and
// SaveSettings writes that member, so a new caller must update it too.
void CPlayerDialog::SetAlwaysOnTop(int onTop) {
    alwaysontop::Set(*this, onTop);
}

// OnCreate calls this once winId() has made the native window; RemoveTrayIcon is its counterpart
// in ExitBar.
void CPlayerDialog::AddTrayIcon() {
    m_trayIcon.Add();
}

void CPlayerDialog::RemoveTrayIcon() {
    m_trayIcon.Remove();
}

void CPlayerDialog::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    m_trayIcon.OnActivated(reason);
}

void CPlayerDialog::OnTrayIcon(trayicon::PressNotice notice) {
    m_trayIcon.OnPress(notice);
}

QMenu* CPlayerDialog::ExportedTrayMenu() {
    return m_trayIcon.ExportedMenu();
}

void CPlayerDialog::OnTrayMenuItem(int id) {
    m_trayIcon.OnMenuItem(id);
}

// The tray's menu is built and shown by m_barMenu, while m_trayIcon handles the icon's events and
// the exported menu.
void CPlayerDialog::ShowTrayMenu() {
    m_barMenu.ShowTrayMenu();
}

void CPlayerDialog::FillTrayMenu(QMenu& menu) {
    m_barMenu.FillTrayMenu(menu);
}

void CPlayerDialog::ShowBarMenu(const QPoint& point) {
    m_barMenu.ShowBarMenu(point);
}

void CPlayerDialog::LabelTrackItems(QMenu& menu) {
    m_barMenu.LabelTrackItems(menu);
}

void CPlayerDialog::ForwardMenuRequests() {
    m_barMenu.ForwardMenuRequests();
}

// A static call that keeps no drag state here: the bar passes itself, and the result goes back
// unchanged.
bool CPlayerDialog::MoveBar(const QPoint& offset) {
    return SurfaceDrag::MoveBar(*this, offset);
}

void CPlayerDialog::contextMenuEvent(QContextMenuEvent* event) {
    m_barMenu.ShowFor(*event);
}
