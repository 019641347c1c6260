// The bar's start-up and exit. The application object calls OnCreate and then InitializeBar
// before it runs the bar modally: the window exists (hidden) while InitializeBar runs, and the
// bar appears once it has finished, fully built.
#include "playerdialog.h"

#include "appicons.h"
#include "controlids.h"
#include "devicecommands.h"
#include "movebutton.h"
#include "profile.h"
#include "texts.h"

#include <QComboBox>
#include <QPushButton>

#include <array>

namespace {

struct ToolTip {
    int id;
    const char* text;
};

// In the order they are registered.
constexpr std::array<ToolTip, 8> kToolTips{{
    {IDCANCEL, texts::kTipPlayShown},
    {IDC_ADD_FILES, texts::kTipAdd},
    {IDOK, texts::kTipExit},
    {IDC_TRACKS, texts::kTipTracks},
    {IDC_PLAY, texts::kTipPlay},
    {IDC_STOP, texts::kTipStop},
    {IDC_PAUSE, texts::kTipPause},
    {IDC_MOVE, texts::kTipMove},
}};

struct ButtonIcon {
    int id;
    int group;
};

// In the order they are put on the buttons.
constexpr std::array<ButtonIcon, 6> kButtonIcons{{
    {IDC_STOP, appicons::kStop},
    {IDC_PLAY, appicons::kPlay},
    {IDC_PAUSE, appicons::kPause},
    {IDC_ADD_FILES, appicons::kAdd},
    {IDOK, appicons::kExit},
    {IDCANCEL, appicons::kPlayShown},
}};

} // namespace

void CPlayerDialog::OnCreate() {
    winId(); // the native window
    AddTrayIcon();
}

void CPlayerDialog::PutButtonPictures() {
    // The one-colour pictures take the colour of button texts, so that they stay visible under
    // a dark colour scheme.
    const QColor ink = palette().color(QPalette::ButtonText);
    const QColor disabledInk = palette().color(QPalette::Disabled, QPalette::ButtonText);
    for (const ButtonIcon& picture : kButtonIcons) {
        if (auto* button = qobject_cast<QPushButton*>(Control(picture.id)))
            button->setIcon(appicons::LoadButtonPicture(picture.group, ink, disabledInk));
    }
}

bool CPlayerDialog::InitializeBar() {
    // The controls were created and bound in the constructor.
    // The title the taskbar and the window switcher show until a track plays.
    SetTitle(QString::fromUtf8(texts::kStartupTitle));
    // The program icon, in both sizes.
    setWindowIcon(m_appIcon);
    // No tracks yet: the transport controls are off.
    EnableTransport(0);
    // The buttons' pictures.
    PutButtonPictures();
    // The saved settings, always-on-top as they say, and the saved window position.
    LoadSettings();
    SetAlwaysOnTop(m_alwaysOnTop);
    RestoreWindowPosition();
    // Tips show also while the bar is inactive (Qt::WA_AlwaysShowToolTips, set with the bar).
    // A screen reader names each control by its tip; the list of tracks by what it holds.
    for (const ToolTip& tip : kToolTips) {
        if (QWidget* control = Control(tip.id)) {
            control->setToolTip(QString::fromUtf8(tip.text));
            control->setAccessibleName(QString::fromUtf8(tip.text));
        }
    }
    m_trackCombo->setAccessibleName(QString::fromUtf8(texts::kAccessibleTracks));
    // The tracks of the three startup folders, looked up and listed off the GUI thread; the bar
    // answers while they come.
    m_startupTracksLoaded = 0;
    m_startupSteps = 0;
    // The list kept from the last run comes first, then the folders' tracks it does not hold.
    if (m_resumeMode == 1)
        RestoreSession();
    for (const QByteArray& folder : m_initPaths)
        LoadFolder(folder);
    m_sources.WhenLoaded([this] { FinishStartup(); });
    m_startFocus = FirstFocusable();
    // The probe: a device that can play refuses an open without a file. It closes nothing
    // and leaves m_deviceOpened alone.
    if (SendDeviceCommand(devicecmd::kProbe) == 0)
        ShowMessage(QString::fromUtf8(texts::kProbeAccepted), QString());
    FinishStartup();
    return true;
}

void CPlayerDialog::FinishStartup() {
    if (++m_startupSteps != 2)
        return;
    // The track kept from the last run opens where it stood, in place of the start-up's play.
    const bool resumed = m_sources.FinishRestore();
    if (m_startupTracksLoaded != 1)
        return;
    // Startup tracks were added: play the last one or turn the transport on, as after adding.
    if (!resumed)
        ApplyAfterAdding();
    // The start gives the focus to the first control that takes it, which is the track list once
    // it holds tracks: the focus goes there now, as it would have had the folders been read
    // before the bar showed, unless the user has moved it since.
    QWidget* focused = focusWidget();
    if (focused == nullptr || focused == m_startFocus) {
        if (QWidget* first = FirstFocusable())
            first->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* CPlayerDialog::FirstFocusable() const {
    for (QWidget* widget = nextInFocusChain(); widget != nullptr && widget != this;
         widget = widget->nextInFocusChain()) {
        if (widget->isEnabled() && widget->isVisibleTo(this) &&
            (widget->focusPolicy() & Qt::TabFocus) != 0)
            return widget;
    }
    return nullptr;
}

void CPlayerDialog::ExitBar() {
    // A load still under way adds nothing and plays nothing after the exit.
    m_sources.CancelLoads();
    // The list and where it stands, before the stop loses the place. Nothing is written (nor
    // removed) with the setting off.
    if (m_resumeMode == 1)
        m_sources.SaveSession(m_sessionPath);
    // Results are not looked at: the exit goes on whatever the device answers.
    PlainSend(devicecmd::kStop);
    PlainSend(devicecmd::kClose);
    SaveSettings();
    RemoveTrayIcon();
    SaveWindowPosition();
    // One write of the file for the settings and the position together, so that a failed or
    // interrupted save leaves the whole old file. A failure is logged by the profile; the exit
    // goes on.
    static_cast<void>(m_profile.Save());
    done(IDOK);
}
