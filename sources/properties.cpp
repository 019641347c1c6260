// Placeholder; the properties sheet replaces it.
#include "playerdialog.h"

void CPlayerDialog::OnProperties() {}
