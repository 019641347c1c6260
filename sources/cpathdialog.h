#pragma once

#include "propertypage.h"

#include <QString>

class QLineEdit;
class QPushButton;

// The startup-folders page (template 145): the three folders loaded at start-up, each set
// only through its browse button. Works on its own copies.
class CPathDialog : public CPropertyPage {
    Q_OBJECT

public:
    explicit CPathDialog(QWidget* parent = nullptr);
    ~CPathDialog() override;

    void UpdateControls() override;

    void OnBrowsePath1();
    void OnBrowsePath2();
    void OnBrowsePath3();
    // Puts the picked folder into destination; a cancelled pick keeps its old text.
    void BrowseForFolder(QString& destination);

    QString m_initPath2;
    QString m_initPath1;
    QString m_initPath3;

private:
    QLineEdit* m_path1Edit;
    QLineEdit* m_path2Edit;
    QLineEdit* m_path3Edit;
};
