// Placeholder; drops and folder loading replace it.
#include "playerdialog.h"

void CPlayerDialog::OnDropFiles(const QStringList&) {}
void CPlayerDialog::LoadFolder(const QString&) {}
void CPlayerDialog::ApplyAfterAdding() {}
