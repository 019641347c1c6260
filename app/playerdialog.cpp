// The bar: construction of its window and controls, the view the playback core drives, and the
// dispatch of commands by id. Start-up and exit are in playerdialog_lifecycle.cpp.
#include "playerdialog.h"

#include "aboutdialog.h"
#include "appicons.h"
#include "barlayout.h"
#include "controlid.h"
#include "controlids.h"
#include "dialogunits.h"
#include "mcinotifyevent.h"
#include "movebutton.h"
#include "profile.h"
#include "texts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStringListModel>

#include <algorithm>

namespace {

// System command ids as the desktop's window menu sends them.
constexpr int kSysCommandMask = 0xFFF0;
constexpr int kSysAbout = 16;
constexpr int kSysMinimize = 0xF020;
constexpr int kSysClose = 0xF060;
constexpr int kSysRestore = 0xF120;

} // namespace

CPlayerDialog::CPlayerDialog(MediaDevice& device, Profile& profile, QWidget* parent)
    : QDialog(parent), PlayerCore(*this, device), m_profile(profile) {
    // A captionless bar that is still an ordinary top-level window, so that it has a taskbar
    // entry; it accepts dropped files anywhere on it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAcceptDrops(true);
    // Tips show also while another program's window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFont(barlayout::BarFont());
    setObjectName(QStringLiteral("CPlayerDialog"));

    const DialogUnits units(font());
    setFixedSize(units.Size(barlayout::kWidth, barlayout::kHeight));

    // The controls in template order, which is also the tab order.
    for (const barlayout::Control& control : barlayout::kControls) {
        QWidget* widget = nullptr;
        switch (control.kind) {
        case barlayout::Kind::ComboBox: {
            auto* combo = new QComboBox(this);
            combo->setEditable(false);
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            // A plain list of the names, which share the track list's storage; the default
            // model would spend a few hundred bytes on each item.
            combo->setModel(new QStringListModel(combo));
            // The dropped list shows as many lines as the template's dropped height holds.
            combo->setMaxVisibleItems(
                std::max(1, (barlayout::kComboDroppedHeight - control.height) / 8));
            m_trackCombo = combo;
            widget = combo;
            break;
        }
        case barlayout::Kind::PushButton: {
            auto* button = new QPushButton(this);
            button->setIconSize(appicons::kButtonIconSize);
            button->setAutoDefault(true);
            widget = button;
            break;
        }
        case barlayout::Kind::MoveButton: {
            auto* button = new CMoveButton(this);
            button->setFlat(true);
            button->setAutoDefault(false);
            button->setFocusPolicy(Qt::NoFocus);
            m_moveButton = button;
            widget = button;
            break;
        }
        case barlayout::Kind::HiddenButton: {
            auto* button = new QPushButton(this);
            button->setAutoDefault(false);
            button->setFocusPolicy(Qt::NoFocus);
            button->hide();
            m_propertiesButton = button;
            widget = button;
            break;
        }
        }
        widget->setObjectName(QString::fromLatin1(control.name));
        SetControlId(widget, control.id);
        widget->setGeometry(units.Rect(control.x, control.y, control.width, control.height));
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            const int id = control.id;
            connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        }
    }
    m_exitButton = qobject_cast<QPushButton*>(Control(IDOK));
    m_stopButton = qobject_cast<QPushButton*>(Control(IDC_STOP));
    m_playButton = qobject_cast<QPushButton*>(Control(IDC_PLAY));
    m_pauseButton = qobject_cast<QPushButton*>(Control(IDC_PAUSE));
    m_playShownButton = qobject_cast<QPushButton*>(Control(IDCANCEL));
    m_addButton = qobject_cast<QPushButton*>(Control(IDC_ADD_FILES));
    // Return on a control that does not take it (the combo box) plays the shown track.
    m_playShownButton->setDefault(true);

    // The other start values are the members' initialisers.
    m_moveButton->m_bar = this;
    m_appIcon = appicons::LoadIconGroup(appicons::kProgram);
}

// Nothing is written and no device command is sent here; ExitBar has done both. The combo box's
// names refer to the track list's storage, which goes before the widgets do, so they go first.
CPlayerDialog::~CPlayerDialog() {
    m_trackCombo->clear();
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
    default:
        break; // the drag handle (1004) and unknown ids have no command
    }
}

void CPlayerDialog::OnSysCommand(int id) {
    if ((id & kSysCommandMask) == kSysAbout) {
        ShowAboutBox();
        return;
    }
    switch (id & kSysCommandMask) {
    case kSysMinimize:
        showMinimized();
        break;
    case kSysRestore:
        showNormal();
        break;
    case kSysClose:
        close(); // a close request: command 2
        break;
    default:
        break;
    }
}

void CPlayerDialog::ShowAboutBox() {
    CAboutDialog about(m_appIcon, this);
    about.exec();
}

void CPlayerDialog::ComboAddString(const QString& text) {
    // Adding an item selects nothing, as with the platform's drop-down list; Qt would select the
    // first item added to an empty box.
    const int selection = m_trackCombo->currentIndex();
    m_trackCombo->addItem(text);
    m_trackCombo->setCurrentIndex(selection);
}

void CPlayerDialog::ComboResetContent() {
    m_trackCombo->clear();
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
    if (QWidget* control = Control(id))
        control->setEnabled(enable);
}

bool CPlayerDialog::IsControlEnabled(int id) const {
    const QWidget* control = Control(id);
    return control != nullptr && control->isEnabled();
}

void CPlayerDialog::SetTitle(const QString& title) {
    setWindowTitle(title);
}

void CPlayerDialog::ShowMessage(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon,
                    caption.isEmpty() ? QString::fromUtf8(texts::kAppName) : caption, text,
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

QWidget* CPlayerDialog::Control(int id) const {
    return FindControl(this, id);
}

bool CPlayerDialog::event(QEvent* e) {
    if (e->type() == MciNotifyEvent::EventType()) {
        const auto* notice = static_cast<MciNotifyEvent*>(e);
        OnMciNotify(notice->Code(), notice->DeviceId());
        return true;
    }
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
