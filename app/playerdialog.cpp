// The bar: construction of its window and controls, the view the playback core drives, and the
// dispatch of commands by id. Start-up and exit are in playerdialog_lifecycle.cpp.
#include "playerdialog.h"

#include "aboutdialog.h"
#include "appicons.h"
#include "applog.h"
#include "barlayout.h"
#include "controlids.h"
#include "controllookup.h"
#include "coretexts.h"
#include "dialogunits.h"
#include "layouttable.h"
#include "leftpressfocus.h"
#include "mcinotifyevent.h"
#include "movebutton.h"
#include "profile.h"
#include "sessionfile.h"
#include "surfacedrag.h"
#include "texts.h"
#include "trackcombomodel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// The window menu's command ids; the low four bits carry no meaning.
constexpr int kWindowMenuMask = 0xFFF0;
constexpr int kAboutCommand = 16;
constexpr int kMinimiseCommand = 0xF020;
constexpr int kCloseCommand = 0xF060;
constexpr int kRestoreCommand = 0xF120;

// The control that takes over the role of a focused control that becomes disabled, so that the
// focus stays on the transport (and never falls to exit or add); 0: none.
int FocusHeir(int id) {
    switch (id) {
    case IDC_PAUSE:
    case IDC_STOP:
        return IDC_PLAY;
    case IDC_PLAY:
        return IDC_PAUSE;
    case IDCANCEL:
        return IDC_TRACKS;
    default:
        return 0;
    }
}

// A control of the bar of the kind the table gives, made as the bar's child.
QWidget* CreateBarControl(const barlayout::Control& control, QWidget* bar) {
    switch (control.kind) {
    case barlayout::Kind::ComboBox: {
        auto* combo = new QComboBox(bar);
        combo->setEditable(false);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // The names read from the track list; the default model would spend a few hundred
        // bytes on each item.
        combo->setModel(new TrackComboModel(combo));
        // The dropped list shows as many lines as the dropped height holds.
        combo->setMaxVisibleItems(
            std::max(1, (barlayout::kComboDroppedHeight - control.place.du.height()) / 8));
        return combo;
    }
    case barlayout::Kind::PushButton: {
        auto* button = new QPushButton(bar);
        button->setIconSize(appicons::kButtonIconSize);
        button->setAutoDefault(true);
        return button;
    }
    case barlayout::Kind::MoveButton: {
        auto* button = new CMoveButton(bar);
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    }
    case barlayout::Kind::HiddenButton: {
        auto* button = new QPushButton(bar);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
        return button;
    }
    }
    return nullptr;
}

} // namespace

CPlayerDialog::CPlayerDialog(MediaDevice& device, Profile& profile, QWidget* parent)
    : QDialog(parent), PlayerCore(*this, device), m_profile(profile),
      m_sessionPath(sessionfile::DefaultPath()) {
    // A captionless bar that is still an ordinary top-level window, so that it has a taskbar
    // entry; it accepts dropped files anywhere on it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The bar runs modally, but it has no parent and blocks no other window: the tray icon's
    // own window takes its presses while the bar's modal run goes on.
    setWindowModality(Qt::WindowModal);
    setAcceptDrops(true);
    // Tips show also while another program's window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFont(barlayout::BarFont());
    setObjectName(QStringLiteral("CPlayerDialog"));

    const DialogUnits units(font());
    setFixedSize(units.Size(barlayout::kWidth, barlayout::kHeight));

    // The controls in table order, which is also the tab order.
    std::vector<LayoutRow> table;
    for (const barlayout::Control& control : barlayout::kControls)
        table.push_back({CreateBarControl(control, this), control.place});
    PlaceControls(*this, units, table);
    for (const LayoutRow& row : table) {
        TakeFocusFromLeftPressOnly(*row.control);
        if (auto* button = qobject_cast<QPushButton*>(row.control)) {
            const int id = row.place.id;
            connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        }
    }
    m_trackCombo = qobject_cast<QComboBox*>(Control(IDC_TRACKS));
    m_moveButton = qobject_cast<CMoveButton*>(Control(IDC_MOVE));
    m_stopButton = qobject_cast<QPushButton*>(Control(IDC_STOP));
    m_playShownButton = qobject_cast<QPushButton*>(Control(IDCANCEL));
    // Return on a control that does not take it (the combo box) plays the shown track.
    m_playShownButton->setDefault(true);

    // The other start values are the members' initialisers.
    m_moveButton->m_bar = this;
    new SurfaceDrag(*this); // a child of the bar
    ForwardMenuRequests();
    m_appIcon = appicons::LoadIconGroup(appicons::kProgram);
}

// Nothing is written and no device command is sent here; ExitBar has done both. The combo box's
// names are views of the track list's storage, which goes before the widgets do, so they go first.
CPlayerDialog::~CPlayerDialog() {
    ComboModel().Clear();
}

void CPlayerDialog::OnCommand(int id) {
    switch (id) {
    case IDOK:
        ExitBar();
        break;
    case IDCANCEL:
        OnPlayShown();
        break;
    case IDC_ADD_FILES:
        OnAddFiles();
        break;
    case IDC_PLAY:
        OnPlay();
        break;
    case IDC_STOP:
        OnStop();
        break;
    case IDC_PAUSE:
        OnPause();
        break;
    case IDC_PROPERTIES:
        OnProperties();
        break;
    case ID_NEXT_TRACK:
        OnNextTrack();
        break;
    case ID_PREV_TRACK:
        OnPrevTrack();
        break;
    case ID_SHOW_BAR:
        OnShowBar();
        break;
    case ID_SAVE_LIST:
        OnSaveList();
        break;
    case ID_CLEAR_LIST:
        OnClearList();
        break;
    default:
        break; // the drag handle (IDC_MOVE) and unknown ids have no command
    }
    // A command can change what the exported tray menu offers without a control showing it: a
    // previous-track command that finds nothing to play still makes the current track the
    // previous one.
    m_trayIcon.MenuMayHaveChanged();
}

void CPlayerDialog::OnSysCommand(int id) {
    if ((id & kWindowMenuMask) == kAboutCommand) {
        ShowAboutBox();
        return;
    }
    switch (id & kWindowMenuMask) {
    case kMinimiseCommand:
        showMinimized();
        break;
    case kRestoreCommand:
        showNormal();
        break;
    case kCloseCommand:
        close(); // a close request, which plays the track shown
        break;
    default:
        break;
    }
}

void CPlayerDialog::OnShowBar() {
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void CPlayerDialog::ShowAboutBox() {
    CAboutDialog about(m_appIcon, this);
    about.exec();
}

QString CPlayerDialog::Text(CoreText which) const {
    return QString::fromUtf8(texts::Of(which));
}

TrackComboModel& CPlayerDialog::ComboModel() const {
    return *static_cast<TrackComboModel*>(m_trackCombo->model());
}

void CPlayerDialog::ComboAddTracks(const TrackList& list) {
    // Adding items leaves the selection as it is (none in an empty box); Qt would select the
    // first item added to an empty box.
    const int selection = m_trackCombo->currentIndex();
    ComboModel().ShowAll(list);
    m_trackCombo->setCurrentIndex(selection);
}

void CPlayerDialog::ComboResetContent() {
    ComboModel().Clear();
}

int CPlayerDialog::ComboGetCount() const {
    return m_trackCombo->count();
}

int CPlayerDialog::ComboGetCurSel() const {
    return m_trackCombo->currentIndex();
}

void CPlayerDialog::ComboSetCurSel(int index) {
    // An index outside the items selects none.
    m_trackCombo->setCurrentIndex(index >= 0 && index < m_trackCombo->count() ? index : -1);
}

void CPlayerDialog::EnableControl(int id, bool enable) {
    QWidget* control = Control(id);
    if (control == nullptr)
        return;
    const bool losesFocus = !enable && control->isEnabled() && focusWidget() == control;
    control->setEnabled(enable);
    if (losesFocus && FocusHeir(id) != 0) {
        // The heir is often enabled only by the next call of the same command (stop is disabled
        // before play is enabled): it waits until the command is over.
        if (m_focusHeir == 0)
            QTimer::singleShot(0, this, [this] { m_focusHeir = 0; });
        m_focusHeir = FocusHeir(id);
    }
    if (m_focusHeir != 0) {
        if (QWidget* heir = Control(m_focusHeir); heir != nullptr && heir->isEnabled()) {
            m_focusHeir = 0;
            heir->setFocus(Qt::OtherFocusReason);
        }
    }
}

void CPlayerDialog::PlayModeChanged() {
    m_trayIcon.MenuMayHaveChanged();
}

bool CPlayerDialog::IsControlEnabled(int id) const {
    const QWidget* control = Control(id);
    return control != nullptr && control->isEnabled();
}

void CPlayerDialog::SetTitle(const QString& title) {
    setWindowTitle(title);
}

void CPlayerDialog::ShowMessage(const QString& text, const QString& caption) {
    // One message at a time: what fails while one is open (a later start's file, a track that
    // ends meanwhile) is written to standard error, one line each, so that boxes never stack.
    if (findChild<QMessageBox*>(QStringLiteral("messageBox"), Qt::FindDirectChildrenOnly)) {
        QString line = caption.isEmpty() ? text : caption + QStringLiteral(": ") + text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        qCWarning(lcApp, "%s", qUtf8Printable(line));
        return;
    }
    QMessageBox box(QMessageBox::NoIcon,
                    caption.isEmpty() ? QString::fromUtf8(texts::kAppName) : caption, text,
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

QWidget* CPlayerDialog::Control(int id) const {
    return ControlById(this, id);
}

bool CPlayerDialog::event(QEvent* e) {
    if (e->type() == MciNotifyEvent::EventType()) {
        const auto* notice = static_cast<MciNotifyEvent*>(e);
        OnMciNotify(notice->Code(), notice->DeviceId(), notice->Error());
        return true;
    }
    // A new colour scheme: the pictures follow it once they are on the buttons.
    if (e->type() == QEvent::PaletteChange && !m_stopButton->icon().isNull())
        PutButtonPictures();
    return QDialog::event(e);
}

void CPlayerDialog::accept() {
    OnCommand(IDOK);
}

void CPlayerDialog::reject() {
    // Escape: the cancel command, which plays the shown track.
    OnCommand(IDCANCEL);
}

void CPlayerDialog::closeEvent(QCloseEvent* e) {
    // Only the exit command ends the bar. A close request is the cancel command while its
    // button can be pressed, and is refused with the warning sound otherwise.
    e->ignore();
    if (m_playShownButton->isEnabled())
        OnCommand(IDCANCEL);
    else
        QApplication::beep();
}
