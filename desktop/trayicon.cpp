#include "playerdialog.h"

// The notification-area icon is not built yet: adding and removing it do nothing.
void CPlayerDialog::AddTrayIcon() {}
void CPlayerDialog::RemoveTrayIcon() {}
