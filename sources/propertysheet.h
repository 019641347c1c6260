#pragma once

#include <QDialog>
#include <QString>

class CPropertyPage;
class QTabWidget;

// The tabbed, modal properties sheet: the pages in the order added, each on a tab with its
// caption, and OK and Cancel. exec() returns QDialog::Accepted only for OK.
class CPropertySheet : public QDialog {
    Q_OBJECT

public:
    CPropertySheet(const QString& caption, QWidget* owner);
    ~CPropertySheet() override;

    // The sheet does not take ownership: pages outlive it in the caller's scope.
    void AddPage(CPropertyPage* page);

private:
    QTabWidget* m_tabs;
};
