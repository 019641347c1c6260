// Placeholder; the bar replaces it.
#include "playerdialog.h"

#include "mcinotifyevent.h"
#include "movebutton.h"
#include "profile.h"

#include <QComboBox>
#include <QPushButton>

CPlayerDialog::CPlayerDialog(MediaDevice& device, Profile& profile, QWidget* parent)
    : QDialog(parent), PlayerCore(*this, device), m_profile(profile) {}
CPlayerDialog::~CPlayerDialog() = default;
void CPlayerDialog::OnCommand(int) {}
bool CPlayerDialog::InitializeBar() { return true; }
void CPlayerDialog::ExitBar() {}
void CPlayerDialog::ComboAddString(const QString&) {}
void CPlayerDialog::ComboResetContent() {}
int CPlayerDialog::ComboGetCount() const { return 0; }
int CPlayerDialog::ComboGetCurSel() const { return -1; }
void CPlayerDialog::ComboSetCurSel(int) {}
void CPlayerDialog::EnableControl(int, bool) {}
bool CPlayerDialog::IsControlEnabled(int) const { return false; }
void CPlayerDialog::SetTitle(const QString& title) { setWindowTitle(title); }
void CPlayerDialog::ShowMessage(const QString&, const QString&) {}
QWidget* CPlayerDialog::Control(int) const { return nullptr; }
bool CPlayerDialog::event(QEvent* e) { return QDialog::event(e); }
void CPlayerDialog::accept() {}
void CPlayerDialog::reject() {}
