// Placeholder; the settings store replaces it.
#include "playerdialog.h"

void CPlayerDialog::LoadSettings() {}
void CPlayerDialog::SaveSettings() {}
void CPlayerDialog::RestoreWindowPosition() {}
void CPlayerDialog::SaveWindowPosition() {}
