// The bar's context menu and the tray icon's menu, and the labels of the next and previous items
// that name the tracks those commands would start.
#include "playerdialog.h"

#include "controlids.h"
#include "menutables.h"
#include "movebutton.h"
#include "playmode.h"
#include "popupmenu.h"
#include "texts.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

namespace {

QString Joined(const char* prefix, const CTrackEntry& entry) {
    return QString::fromUtf8(prefix) + entry.DisplayName().toString();
}

bool IsMenuKeyRequest(const QEvent& event) {
    if (event.type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    return key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier;
}

// Passes a context-menu request on one of the bar's controls to the bar: also from the combo box,
// which keeps it for itself, and from a disabled control, which drops it. Shift+F10 is a request
// from the keyboard, as the Menu key is. The drag handle keeps its own right press.
class MenuRequestForwarder : public QObject {
public:
    explicit MenuRequestForwarder(CPlayerDialog& bar) : QObject(&bar), m_bar(bar) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (IsMenuKeyRequest(*event)) {
            QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
            QCoreApplication::sendEvent(&m_bar, &request);
            return true;
        }
        if (event->type() == QEvent::ContextMenu && watched != &m_bar &&
            watched != m_bar.Control(IDC_MOVE)) {
            auto* request = static_cast<QContextMenuEvent*>(event);
            const QPoint at = m_bar.mapFromGlobal(request->globalPos());
            QContextMenuEvent passed(request->reason(), at, request->globalPos(),
                                     request->modifiers());
            QCoreApplication::sendEvent(&m_bar, &passed);
            return true;
        }
        return false;
    }

private:
    CPlayerDialog& m_bar;
};

} // namespace

void CPlayerDialog::LabelTrackItems(QMenu& menu) {
    switch (PlayMode()) {
    case PlayOnce:
    case RepeatOne:
        DeleteMenuItem(menu, ID_PREV_TRACK);
        DeleteMenuItem(menu, ID_NEXT_TRACK);
        break;
    case InOrder: {
        // No wrap-around, as the commands themselves.
        if (const CTrackEntry* next = Tracks().Find(CurrentIndex() + 1))
            ModifyMenuItem(menu, ID_NEXT_TRACK, Joined(texts::kMenuNextIs, *next));
        else
            DeleteMenuItem(menu, ID_NEXT_TRACK);
        const CTrackEntry* previous =
            CurrentIndex() - 1 >= 0 ? Tracks().Find(CurrentIndex() - 1) : nullptr;
        if (previous != nullptr)
            ModifyMenuItem(menu, ID_PREV_TRACK, Joined(texts::kMenuPrevIs, *previous));
        else
            DeleteMenuItem(menu, ID_PREV_TRACK);
        break;
    }
    case Random:
        ModifyMenuItem(menu, ID_NEXT_TRACK, QString::fromUtf8(texts::kMenuNextUnknown));
        if (PreviousIndex() != -1) {
            if (const CTrackEntry* previous = Tracks().Find(PreviousIndex()))
                ModifyMenuItem(menu, ID_PREV_TRACK, Joined(texts::kMenuPrevIs, *previous));
            else
                DeleteMenuItem(menu, ID_PREV_TRACK);
        }
        break;
    default:
        break;
    }
}

void CPlayerDialog::TrackAndRun(QMenu& menu, const QPoint& point) {
    // A chosen item runs through the same dispatch as the buttons.
    if (const int id = TrackMenu(menu, point); id != 0)
        OnCommand(id);
}

void CPlayerDialog::ShowBarMenu(const QPoint& point) {
    const std::unique_ptr<QMenu> menu = LoadMenuTable(kBarMenu, this);
    LabelTrackItems(*menu);
    TrackAndRun(*menu, point);
}

void CPlayerDialog::FillTrayMenu(QMenu& menu) {
    FillMenuTable(menu, kTrayMenu);
    // Only what the bar's own buttons offer now.
    for (const int id : {IDC_STOP, IDC_PLAY, IDC_PAUSE}) {
        if (!IsControlEnabled(id))
            DeleteMenuItem(menu, id);
    }
    LabelTrackItems(menu);
}

void CPlayerDialog::ShowTrayMenu() {
    // Where the cursor was at the right press, before anything else can take time.
    const QPoint point = QCursor::pos();
    QMenu menu(this);
    FillTrayMenu(menu);
    // The menu belongs to the bar: bring the bar to the front, so that the menu closes when the
    // user clicks elsewhere.
    raise();
    activateWindow();
    TrackAndRun(menu, point);
}

void CPlayerDialog::ForwardMenuRequests() {
    auto* forwarder = new MenuRequestForwarder(*this);
    installEventFilter(forwarder);
    for (QWidget* control : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        control->installEventFilter(forwarder);
}

void CPlayerDialog::contextMenuEvent(QContextMenuEvent* event) {
    // A request from the keyboard carries no mouse position: the menu opens under the focused
    // control, its top-left corner at the control's bottom-left one.
    QPoint point = event->globalPos();
    if (event->reason() != QContextMenuEvent::Mouse) {
        const QWidget* focused = focusWidget() != nullptr ? focusWidget() : this;
        point = focused->mapToGlobal(QPoint(0, focused->height()));
    }
    ShowBarMenu(point);
    event->accept();
}
