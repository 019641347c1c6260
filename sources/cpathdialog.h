#pragma once

#include "propertypage.h"

#include <QByteArray>

class QLineEdit;
class QPushButton;

// The startup-folders page: the three folders loaded at start-up, each set through its browse
// button and emptied in its field. Works on its own copies, the file system's bytes; a name that
// is not UTF-8 shows with replacement characters and is kept as it was.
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
    void BrowseForFolder(QByteArray& destination);

    QByteArray m_initPath2;
    QByteArray m_initPath1;
    QByteArray m_initPath3;

private:
    QLineEdit* m_path1Edit;
    QLineEdit* m_path2Edit;
    QLineEdit* m_path3Edit;
};
