#pragma once

#include <QDialog>
#include <QIcon>

// The about box: the program icon, the name and version, a notice line and OK, which closes it.
class CAboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDialog(const QIcon& icon, QWidget* parent = nullptr);
    ~CAboutDialog() override;
};
