#pragma once

#include "propertypage.h"

#include <QByteArray>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The settings page: always on top, play after drop, the add-files start folder, the play mode,
// whether drops and startup folders take subfolders, whether the list is kept across runs and
// the notification of a new track. Works on its own copies; the sheet's caller copies them back
// on OK.
class CSettingsPage : public CPropertyPage {
    Q_OBJECT

public:
    explicit CSettingsPage(QWidget* parent = nullptr);
    ~CSettingsPage() override;

    void UpdateControls() override;

    // Each changes only the page's own copy.
    void OnTopMostClicked();
    void OnPlayAfterDropClicked();
    void OnNotifyClicked();
    void OnSubfolderModeClicked();
    void OnResumeClicked();
    void OnModeRepeatOne();
    void OnModeInOrder();
    void OnModeOnce();
    void OnModeRandom();
    void OnBrowseFolder();

    int m_playMode = 0;
    int m_alwaysOnTop = 0;
    int m_playAfterDrop = 0;
    int m_notifyMode = 0;
    int m_subfolderMode = 0;
    int m_resumeMode = 0;
    QByteArray m_lastFolder; // the file system's bytes, shown decoded

protected:
    void OnInitDialog() override;

private:
    QPushButton* m_topMostButton;
    QCheckBox* m_playAfterDropBox;
    QCheckBox* m_subfolderModeBox;
    QLineEdit* m_folderEdit;
    QPushButton* m_browseButton;
    QRadioButton* m_repeatOneRadio;
    QRadioButton* m_inOrderRadio;
    QRadioButton* m_onceRadio;
    QRadioButton* m_randomRadio;
    QCheckBox* m_notifyBox;
    QCheckBox* m_resumeBox;
};
