#pragma once

#include "playercore.h"
#include "playerview.h"

#include <QByteArray>
#include <QDialog>
#include <QIcon>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

#include <array>

class CMoveButton;
class MediaDevice;
class Profile;
class QComboBox;
class TrackComboModel;
class QMenu;
class QPushButton;
class QTimer;
namespace trayicon {
enum PressNotice : int;
}

// The bar: the player's only lasting window and the host of all state. The playback logic is
// inherited from PlayerCore (core/); the track sources (sources/) and the desktop integration
// (desktop/) add their handlers from their own files. Each group of members below names the file
// that defines it.
class CPlayerDialog : public QDialog, public PlayerView, public PlayerCore {
    Q_OBJECT

public:
    // app/playerdialog.cpp: the window and its controls, commands by id.
    CPlayerDialog(MediaDevice& device, Profile& profile, QWidget* parent = nullptr);
    ~CPlayerDialog() override;

    // Runs the command with the given id, as the buttons, menus, tray icon and tests send it.
    void OnCommand(int id);

    // Window-menu commands: the about command (the four low bits ignored) runs the about box;
    // minimise, restore and close act as the window manager's own.
    void OnSysCommand(int id);
    void ShowAboutBox();

    // app/playerdialog_lifecycle.cpp: start-up (once the window and its controls exist) and the
    // exit command.
    bool InitializeBar();
    // The button pictures, the one-colour ones in the palette's button-text colour.
    void PutButtonPictures();
    void ExitBar();
    // Window creation, before InitializeBar: makes the native window and adds the tray icon.
    void OnCreate();

    // app/playerdialog_settings.cpp: settings read at start and written at exit.
    void LoadSettings();
    void SaveSettings();
    void RestoreWindowPosition();
    void SaveWindowPosition();

    // Track sources. Paths and folders are the file system's bytes (names need not be UTF-8).
    // sources/dropevents.cpp: a drop follows the play-after-drop setting; an open (the command
    // line, a later start, the desktop) plays the first track it added.
    void OnDropFiles(const QList<QByteArray>& paths);
    void OnOpenFiles(const QList<QByteArray>& paths);
    // Appends the dropped files and the MP3 files of the dropped folders; returns the index of
    // the first track added, or -1.
    int AddDropped(const QList<QByteArray>& paths);
    // sources/folderloading.cpp
    void LoadFolder(const QByteArray& folder);
    void ApplyAfterAdding();
    // sources/addfiles.cpp
    void OnAddFiles();
    // sources/properties.cpp
    void OnProperties();

    // Desktop integration.
    // desktop/alwaysontop.cpp
    void SetAlwaysOnTop(int onTop);
    // desktop/trayicon.cpp: the tray icon; without a tray host it comes once one appears.
    void AddTrayIcon();
    void RemoveTrayIcon();
    // An activation of the tray icon, as the notice it stands for.
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
    // A press on the tray icon, as the notice it stands for.
    void OnTrayIcon(trayicon::PressNotice notice);
    // The tray menu the icon exports to hosts that draw it themselves, made on first use; it is
    // rebuilt each time it is about to show.
    QMenu* ExportedTrayMenu();
    // An item chosen in the exported menu; dropped while the properties sheet is open.
    void OnTrayMenuItem(int id);
    // desktop/barmenu.cpp: the popup menus; the next and previous items name the tracks they
    // would start.
    void ShowTrayMenu();
    // Loads the tray menu into menu as the bar's state offers it now.
    void FillTrayMenu(QMenu& menu);
    void ShowBarMenu(const QPoint& point);
    void LabelTrackItems(QMenu& menu);
    // Context-menu requests on the controls, and Shift+F10, reach contextMenuEvent.
    void ForwardMenuRequests();
    // Moves the bar by offset. Where the window system does not let a window place itself, the
    // compositor's own move takes the drag over instead, and false is returned: the player's own
    // drag then ends.
    bool MoveBar(const QPoint& offset);

    // app/playerdialog.cpp: the PlayerView, on the real widgets.
    QString Text(CoreText which) const override;
    void ComboAddString(QStringView text) override;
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

    // The bar's settings and state, read-only outside the files above. The settings change by
    // LoadSettings and by the properties sheet's OK.
    // The three startup folders, in the order they are loaded.
    const std::array<QByteArray, 3>& InitPaths() const { return m_initPaths; }
    const QByteArray& LastFolder() const { return m_lastFolder; }
    int AlwaysOnTop() const { return m_alwaysOnTop; }
    int PlayAfterDrop() const { return m_playAfterDrop; }
    // 1 while the properties sheet is open.
    int PropertySheetOpen() const { return m_propertySheetOpen; }
    // 1 once a startup folder added a track in this run's start-up.
    int StartupTracksLoaded() const { return m_startupTracksLoaded; }

protected:
    // app/playerdialog.cpp
    bool event(QEvent* event) override;
    void accept() override;                       // the exit command (IDOK)
    void reject() override;                       // Escape and close: play-shown (IDCANCEL)
    void closeEvent(QCloseEvent* event) override; // never closes the bar
    // desktop/barmenu.cpp
    void contextMenuEvent(QContextMenuEvent* event) override;
    // desktop/surfacedrag.cpp: the drag of the bar's own surface.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // sources/dropevents.cpp: drops of local files and folders anywhere on the bar.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // State shared by the files above; the constructor sets up the widget pointers.
    Profile& m_profile;
    int m_propertySheetOpen = 0;
    int m_startupTracksLoaded = 0;
    QByteArray m_lastFolder;
    QPoint m_dragOffset{0, 0};
    QPoint m_dragLastPoint;
    int m_playAfterDrop = 0;
    int m_alwaysOnTop = 0;
    int m_dragging = 0;
    std::array<QByteArray, 3> m_initPaths;
    CMoveButton* m_moveButton = nullptr;
    QComboBox* m_trackCombo = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_playShownButton = nullptr;
    QIcon m_appIcon;
    QSystemTrayIcon* m_notifyIcon = nullptr; // while the bar's window exists and a tray host does
    QTimer* m_trayHostWait = nullptr;        // looks for a tray host while there is none
    QMenu* m_trayMenu = nullptr;             // the exported tray menu, once made

    TrackComboModel& ComboModel() const;
    void WaitForTrayHost();
    // The control that is to take the focus once it is enabled (EnableControl); 0: none.
    int m_focusHeir = 0;
    // Shows a loaded menu at point and runs the chosen item's command.
    void TrackAndRun(QMenu& menu, const QPoint& point);
};
