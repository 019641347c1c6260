#pragma once

#include "barcommands.h"
#include "barmenu.h"
#include "playercore.h"
#include "playerview.h"
#include "remotebar.h"
#include "trackhost.h"
#include "tracksources.h"
#include "trayicon.h"

#include <QByteArray>
#include <QDialog>
#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

#include <array>

class BarTestAccess;
class CMoveButton;
class MediaDevice;
class Profile;
class QComboBox;
class TrackComboModel;
class QMenu;
class QPushButton;

// The bar: the player's only lasting window and the host of all state. The playback logic is
// inherited from PlayerCore (core/). The track sources (TrackSources, sources/), the tray icon,
// the menus and the surface drag (TrayIcon, BarMenu, SurfaceDrag, desktop/) and the remote control
// (MediaRemote, mpris/) are objects of their own that reach the bar through the interfaces it
// implements: TrackHost, BarCommands and RemoteBar. The bar's members of the names below hand the
// work on to them. Each group of members names the file that defines it.
class CPlayerDialog : public QDialog,
                      public PlayerView,
                      public PlayerCore,
                      public BarCommands,
                      public TrackHost,
                      public RemoteBar {
    Q_OBJECT

public:
    // app/playerdialog.cpp: the window and its controls, commands by id.
    CPlayerDialog(MediaDevice& device, Profile& profile, QWidget* parent = nullptr);
    ~CPlayerDialog() override;

    // Runs the command with the given id, as the buttons, menus, tray icon and tests send it.
    void OnCommand(int id) override;

    // Window-menu commands: the about command (the four low bits ignored) runs the about box;
    // minimise, restore and close act as the window manager's own.
    void OnSysCommand(int id);
    void ShowAboutBox();
    // The tray menu's show item (ID_SHOW_BAR): restores a minimised bar and brings it to the
    // front.
    void OnShowBar();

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

    // app/playerdialog_sources.cpp: the track sources, handed on to TrackSources. Paths and
    // folders are the file system's bytes (names need not be UTF-8). They are looked up off the
    // GUI thread and their tracks appended as they come; what follows an add runs once it is
    // done: a drop follows the play-after-drop setting; an open (the command line, a later
    // start, the desktop) plays the first track it added.
    void OnDropFiles(const QList<QByteArray>& paths);
    void OnOpenFiles(const QList<QByteArray>& paths) override;
    // Appends a startup folder's tracks; m_startupTracksLoaded is 1 once it appended any.
    // With Resume mode 1, at start-up: the list kept from the last run, before the startup
    // folders; its current track opens once every start-up load is done (FinishStartup).
    void RestoreSession();
    void LoadFolder(const QByteArray& folder);
    // Tracks are still being looked up for a drop, an open, a startup folder or the dialog.
    bool TracksLoading() const;
    void ApplyAfterAdding();
    void OnAddFiles();
    // The properties sheet; its OK hands the chosen settings back to the bar.
    void OnProperties();
    // The bar's menu's list items: the list saved as a playlist; the track stopped and closed
    // and the list emptied, the bar left as at a first start without tracks.
    void OnSaveList();
    void OnClearList();

    // app/playerdialog_desktop.cpp: the desktop integration, handed on to TrayIcon, BarMenu,
    // SurfaceDrag and alwaysontop.
    void SetAlwaysOnTop(int onTop);
    // The tray icon; without a tray host it comes once one appears.
    void AddTrayIcon();
    void RemoveTrayIcon();
    // An activation of the tray icon, as the notice it stands for.
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
    // A press on the tray icon, as the notice it stands for.
    void OnTrayIcon(trayicon::PressNotice notice);
    // The tray menu the icon exports to hosts that draw it themselves, made on first use; it
    // follows the bar's state as it changes.
    QMenu* ExportedTrayMenu();
    // An item chosen in the exported menu; dropped while the properties sheet is open.
    void OnTrayMenuItem(int id);
    // The popup menus; the next and previous items name the tracks they would start.
    void ShowTrayMenu();
    // Loads the tray menu into menu as the bar's state offers it now.
    void FillTrayMenu(QMenu& menu);
    void ShowBarMenu(const QPoint& point);
    void LabelTrackItems(QMenu& menu);
    // Context-menu requests on the controls, and Shift+F10, reach contextMenuEvent.
    void ForwardMenuRequests();
    // Moves the bar by offset (SurfaceDrag::MoveBar); false when the compositor took the move
    // over.
    bool MoveBar(const QPoint& offset);
    // What the tray icon's tooltip says (NowPlaying, desktop/).
    void SetTrayToolTip(const QString& text);
    QString TrayToolTip() const;
    // The notify-mode setting: 1 for a notification when a track starts playing.
    int NotifyMode() const { return m_notifyMode; }

    // app/playerdialog.cpp: the PlayerView, on the real widgets.
    QString Text(CoreText which) const override;
    void ComboAddTracks(const TrackList& list) override;
    void ComboResetContent() override;
    int ComboGetCount() const override;
    int ComboGetCurSel() const override;
    void ComboSetCurSel(int index) override;
    void EnableControl(int id, bool enable) override;
    bool IsControlEnabled(int id) const override;
    void SetTitle(const QString& title) override;
    void ShowMessage(const QString& text, const QString& caption) override;
    QObject* NotifyWindow() override { return this; }
    void PlayModeChanged() override;

    // The control with the given id, or null.
    QWidget* Control(int id) const override;

    // What the bar's parts reach it through (BarCommands, TrackHost, RemoteBar).
    PlayerCore& Player() override { return *this; }
    const PlayerCore& Player() const override { return *this; }
    PlayerView& View() override { return *this; }
    QWidget& Window() override { return *this; }

protected:
    // app/playerdialog.cpp
    bool event(QEvent* event) override;
    void accept() override;                       // the exit command (IDOK)
    void reject() override;                       // Escape and close: play-shown (IDCANCEL)
    void closeEvent(QCloseEvent* event) override; // never closes the bar
    // app/playerdialog_desktop.cpp: the bar's menu (BarMenu).
    void contextMenuEvent(QContextMenuEvent* event) override;
    // app/playerdialog_sources.cpp: drops of local files and folders anywhere on the bar.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The tests read the settings and the start-up's state (tests/app/bartestaccess.h).
    friend class BarTestAccess;

    bool SheetOpen() const override { return m_propertySheetOpen != 0; }
    int PlayAfterDrop() const override { return m_playAfterDrop; }
    int SubfolderMode() const override { return m_subfolderMode; }
    // Start-up's last step, the after-adding rule for the startup folders' tracks, once both the
    // folders are loaded and the probe is done.
    void FinishStartup();
    // The first control in the focus chain that takes the focus now, or null.
    QWidget* FirstFocusable() const;
    // The settings the properties sheet shows and hands back.
    SheetSettings CurrentSheetSettings() const;
    void ApplySheetSettings(const SheetSettings& chosen);

    // State shared by the files above; the constructor sets up the widget pointers.
    Profile& m_profile;
    int m_propertySheetOpen = 0;
    int m_startupTracksLoaded = 0;
    QByteArray m_lastFolder;
    int m_playAfterDrop = 0;
    int m_subfolderMode = 0;
    int m_startupSteps = 0;         // of the two FinishStartup waits for
    QPointer<QWidget> m_startFocus; // where the start's focus went before the folders were read
    int m_alwaysOnTop = 0;
    int m_notifyMode = 0;
    // 1: the list is kept across runs in the session file at m_sessionPath.
    int m_resumeMode = 0;
    QString m_sessionPath;
    std::array<QByteArray, 3> m_initPaths;
    CMoveButton* m_moveButton = nullptr;
    QComboBox* m_trackCombo = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_playShownButton = nullptr;
    QIcon m_appIcon;
    TrackSources m_sources{*this};
    BarMenu m_barMenu{*this};
    TrayIcon m_trayIcon{*this, m_barMenu, m_appIcon};

    TrackComboModel& ComboModel() const;
    // The control that is to take the focus once it is enabled (EnableControl); 0: none.
    int m_focusHeir = 0;
};
