// Placeholder; the add-files command replaces it.
#include "playerdialog.h"

void CPlayerDialog::OnAddFiles() {}
