#pragma once

#include "playercore.h"
#include "playerview.h"

#include <QByteArray>
#include <QDialog>
#include <QIcon>
#include <QPoint>
#include <QString>
#include <QStringList>

class CMoveButton;
class MediaDevice;
class Profile;
class QComboBox;
class QMenu;
class QPushButton;

// The bar: the player's only lasting window and the host of all state. The playback logic is
// inherited from PlayerCore; the track sources (sources/) and the desktop integration
// (desktop/) add their handlers from their own files.
class CPlayerDialog : public QDialog, public PlayerView, public PlayerCore {
    Q_OBJECT

public:
    CPlayerDialog(MediaDevice& device, Profile& profile, QWidget* parent = nullptr);
    ~CPlayerDialog() override;

    // Runs the command with the given id, as the buttons, menus, tray icon and tests send it.
    void OnCommand(int id);

    // Start-up (once the window and its controls exist) and the exit command.
    bool InitializeBar();
    void ExitBar();
    // Window creation, before InitializeBar: makes the native window and adds the tray icon.
    void OnCreate();

    // System commands: 16 (the four low bits ignored) runs the about box; minimise, restore and
    // close act as the desktop's own.
    void OnSysCommand(int id);
    void ShowAboutBox();

    // Settings: read at start, written at exit.
    void LoadSettings();
    void SaveSettings();
    void RestoreWindowPosition();
    void SaveWindowPosition();

    // Track sources.
    // Paths and folders are the file system's bytes (names need not be UTF-8).
    void OnDropFiles(const QList<QByteArray>& paths);
    void LoadFolder(const QByteArray& folder);
    void ApplyAfterAdding();
    void OnAddFiles();
    void OnProperties();

    // Desktop integration.
    void SetAlwaysOnTop(int onTop);
    void AddTrayIcon();
    void RemoveTrayIcon();
    // The bar's context menu; the next and previous items name the tracks they would start.
    void ShowBarMenu(const QPoint& point);
    void LabelTrackItems(QMenu& menu);

    // PlayerView, on the real widgets.
    void ComboAddString(const QString& text) override;
    void ComboResetContent() override;
    int ComboGetCount() const override;
    int ComboGetCurSel() const override;
    void ComboSetCurSel(int index) override;
    void EnableControl(int id, bool enable) override;
    bool IsControlEnabled(int id) const override;
    void SetTitle(const QString& title) override;
    void ShowMessage(const QString& text, const QString& caption) override;
    QObject* NotifyWindow() override { return this; }

    // The control with the given id, or null.
    QWidget* Control(int id) const;

    Profile& m_profile;
    int m_propertySheetOpen = 0;
    int m_startupTracksLoaded = 0;
    QByteArray m_lastFolder;
    QPoint m_dragOffset{0, 0};
    QPoint m_dragLastPoint;
    int m_playAfterDrop = 0;
    int m_alwaysOnTop = 0;
    int m_dragging = 0;
    QByteArray m_initPath1;
    QByteArray m_initPath2;
    QByteArray m_initPath3;
    CMoveButton* m_moveButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QComboBox* m_trackCombo = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_playButton = nullptr;
    QPushButton* m_pauseButton = nullptr;
    QPushButton* m_playShownButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_propertiesButton = nullptr; // never shown
    QIcon m_appIcon;

protected:
    bool event(QEvent* event) override;
    void accept() override;                       // command 1
    void reject() override;                       // Escape and close requests: command 2
    void closeEvent(QCloseEvent* event) override; // never closes the bar
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Drops of local files and folders anywhere on the bar (sources/dropevents.cpp).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
