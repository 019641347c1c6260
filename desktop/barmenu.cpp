// The bar's context menu and the tray icon's menu, and the labels of the next and previous items
// that name the tracks those commands would start.
#include "barmenu.h"

#include "barcommands.h"
#include "controlids.h"
#include "menutables.h"
#include "playercore.h"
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
    return QString::fromUtf8(prefix) + entry.DisplayName();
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
    explicit MenuRequestForwarder(BarCommands& commands)
        : QObject(&commands.Window()), m_commands(commands), m_bar(commands.Window()) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (IsMenuKeyRequest(*event)) {
            QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
            QCoreApplication::sendEvent(&m_bar, &request);
            return true;
        }
        if (event->type() == QEvent::ContextMenu && watched != &m_bar &&
            watched != m_commands.Control(IDC_MOVE)) {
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
    BarCommands& m_commands;
    QWidget& m_bar;
};

} // namespace

BarMenu::BarMenu(BarCommands& bar) : m_bar(bar) {}

void BarMenu::LabelTrackItems(QMenu& menu) {
    const PlayerCore& player = m_bar.Player();
    switch (player.PlayMode()) {
    case PlayOnce:
    case RepeatOne:
        DeleteMenuItem(menu, ID_PREV_TRACK);
        DeleteMenuItem(menu, ID_NEXT_TRACK);
        break;
    case InOrder: {
        // No wrap-around, as the commands themselves.
        if (const CTrackEntry* next = player.Tracks().Find(player.CurrentIndex() + 1))
            ModifyMenuItem(menu, ID_NEXT_TRACK, Joined(texts::kMenuNextIs, *next));
        else
            DeleteMenuItem(menu, ID_NEXT_TRACK);
        const CTrackEntry* previous = player.CurrentIndex() - 1 >= 0
                                          ? player.Tracks().Find(player.CurrentIndex() - 1)
                                          : nullptr;
        if (previous != nullptr)
            ModifyMenuItem(menu, ID_PREV_TRACK, Joined(texts::kMenuPrevIs, *previous));
        else
            DeleteMenuItem(menu, ID_PREV_TRACK);
        break;
    }
    case Random:
        ModifyMenuItem(menu, ID_NEXT_TRACK, QString::fromUtf8(texts::kMenuNextUnknown));
        if (player.PreviousIndex() != -1) {
            if (const CTrackEntry* previous = player.Tracks().Find(player.PreviousIndex()))
                ModifyMenuItem(menu, ID_PREV_TRACK, Joined(texts::kMenuPrevIs, *previous));
            else
                DeleteMenuItem(menu, ID_PREV_TRACK);
        }
        break;
    default:
        break;
    }
}

void BarMenu::EnableListItems(QMenu& menu) {
    EnableMenuItem(menu, ID_SAVE_LIST, !m_bar.Player().Tracks().IsEmpty());
}

void BarMenu::TrackAndRun(QMenu& menu, const QPoint& point) {
    // A chosen item runs through the same dispatch as the buttons.
    if (const int id = TrackMenu(menu, point); id != 0)
        m_bar.OnCommand(id);
}

void BarMenu::ShowBarMenu(const QPoint& point) {
    const std::unique_ptr<QMenu> menu = LoadMenuTable(kBarMenu, &m_bar.Window());
    LabelTrackItems(*menu);
    EnableListItems(*menu);
    TrackAndRun(*menu, point);
}

void BarMenu::FillTrayMenu(QMenu& menu) {
    FillMenuTable(menu, kTrayMenu);
    // A minimised bar comes back from here too, where the desktop has no taskbar to bring it.
    if (!m_bar.Window().isMinimized())
        DeleteMenuItem(menu, ID_SHOW_BAR);
    // Only what the bar's own buttons offer now.
    for (const int id : {IDC_STOP, IDC_PLAY, IDC_PAUSE}) {
        if (!m_bar.IsControlEnabled(id))
            DeleteMenuItem(menu, id);
    }
    LabelTrackItems(menu);
}

void BarMenu::ShowTrayMenu() {
    // Where the cursor was at the right press, before anything else can take time.
    const QPoint point = QCursor::pos();
    QWidget& bar = m_bar.Window();
    QMenu menu(&bar);
    FillTrayMenu(menu);
    // The menu belongs to the bar: bring the bar to the front, so that the menu closes when the
    // user clicks elsewhere.
    bar.raise();
    bar.activateWindow();
    TrackAndRun(menu, point);
}

void BarMenu::ForwardMenuRequests() {
    QWidget& bar = m_bar.Window();
    auto* forwarder = new MenuRequestForwarder(m_bar);
    bar.installEventFilter(forwarder);
    for (QWidget* control : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        control->installEventFilter(forwarder);
}

void BarMenu::ShowFor(QContextMenuEvent& event) {
    // A request from the keyboard carries no mouse position: the menu opens under the focused
    // control, its top-left corner at the control's bottom-left one.
    QPoint point = event.globalPos();
    if (event.reason() != QContextMenuEvent::Mouse) {
        const QWidget& bar = m_bar.Window();
        const QWidget* focused = bar.focusWidget() != nullptr ? bar.focusWidget() : &bar;
        point = focused->mapToGlobal(QPoint(0, focused->height()));
    }
    ShowBarMenu(point);
    event.accept();
}
