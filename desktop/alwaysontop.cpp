// Placeholder; always-on-top replaces it.
#include "playerdialog.h"

void CPlayerDialog::SetAlwaysOnTop(int) {}
