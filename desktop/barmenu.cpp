// The bar's context menu and the tray icon's menu, and the labels of the next and previous items
// that name the tracks those commands would start.
#include "playerdialog.h"

#include "controlids.h"
#include "menutemplates.h"
#include "playmode.h"
#include "popupmenu.h"
#include "texts.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>

namespace {

QString Joined(const char* prefix, const CTrackEntry& entry) {
    return QString::fromUtf8(prefix) + entry.DisplayName().toString();
}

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
    const std::unique_ptr<QMenu> menu = LoadMenuTemplate(kBarMenu, this);
    LabelTrackItems(*menu);
    TrackAndRun(*menu, point);
}

void CPlayerDialog::FillTrayMenu(QMenu& menu) {
    FillMenuTemplate(menu, kTrayMenu);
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

void CPlayerDialog::contextMenuEvent(QContextMenuEvent* event) {
    // A request from the keyboard carries no mouse position.
    const QPoint point =
        event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : QPoint(-1, -1);
    ShowBarMenu(point);
    event->accept();
}
