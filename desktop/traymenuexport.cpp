// The exported tray menu, kept as the bar offers it. Qt's exporter tells the host of a new
// layout revision (LayoutUpdated) for each item added to or removed from the menu, but only of
// changed properties for an item changed in place; so an item that differs is replaced, never
// relabelled, and the host rereads the layout for every change.
#include "traymenuexport.h"

#include "barcommands.h"
#include "barmenu.h"
#include "controlids.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QTimer>

namespace {

bool SameItem(const QAction& shown, const QAction& wanted) {
    return shown.isSeparator() == wanted.isSeparator() && shown.data() == wanted.data() &&
           shown.text() == wanted.text();
}

// Makes menu hold wanted's items: the runs at either end that already match stay, the items
// between them are replaced.
void MatchItems(QMenu& menu, const QList<QAction*>& wanted) {
    const QList<QAction*> shown = menu.actions();
    qsizetype head = 0;
    while (head < shown.size() && head < wanted.size() && SameItem(*shown[head], *wanted[head]))
        ++head;
    qsizetype tail = 0;
    while (tail < shown.size() - head && tail < wanted.size() - head &&
           SameItem(*shown[shown.size() - 1 - tail], *wanted[wanted.size() - 1 - tail]))
        ++tail;
    QAction* before = tail > 0 ? shown[shown.size() - tail] : nullptr;
    // An action leaves the menu as it is deleted.
    for (qsizetype i = head; i < shown.size() - tail; ++i)
        delete shown[i];
    for (qsizetype i = head; i < wanted.size() - tail; ++i) {
        auto* item = new QAction(wanted[i]->text(), &menu);
        item->setSeparator(wanted[i]->isSeparator());
        item->setData(wanted[i]->data());
        menu.insertAction(before, item);
    }
}

} // namespace

TrayMenuExport::TrayMenuExport(BarCommands& bar, BarMenu& menu, QObject* parent)
    : QObject(parent), m_bar(bar), m_barMenu(menu), m_menu(new QMenu(&bar.Window())) {
    // As the bar's own menus: separators stand as they are, also next to each other.
    m_menu->setSeparatorsCollapsible(false);
    bar.Window().installEventFilter(this);
    for (const int id : {IDC_PLAY, IDC_STOP, IDC_PAUSE}) {
        if (QWidget* button = bar.Control(id))
            button->installEventFilter(this);
    }
    if (const auto* combo = qobject_cast<QComboBox*>(bar.Control(IDC_TRACKS))) {
        const QAbstractItemModel* tracks = combo->model();
        connect(tracks, &QAbstractItemModel::rowsInserted, this, &TrayMenuExport::MayHaveChanged);
        connect(tracks, &QAbstractItemModel::rowsRemoved, this, &TrayMenuExport::MayHaveChanged);
        connect(tracks, &QAbstractItemModel::modelReset, this, &TrayMenuExport::MayHaveChanged);
    }
    // Loaded now, for a host that reads the menu once, as the icon registers.
    Refresh();
    // A host that does ask before it shows the menu gets it as it is; it is current already.
    connect(m_menu, &QMenu::aboutToShow, this, &TrayMenuExport::Refresh);
}

void TrayMenuExport::MayHaveChanged() {
    // One refill for the several changes one command makes (stop disabled, then play enabled,
    // then the title), once the command is over.
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        Refresh();
    });
}

void TrayMenuExport::Refresh() {
    // The host can show the menu at any time; while the sheet is open its items would be
    // dropped, as the icon's notices are, so it offers none.
    QMenu wanted;
    if (!m_bar.SheetOpen())
        m_barMenu.FillTrayMenu(wanted);
    MatchItems(*m_menu, wanted.actions());
}

bool TrayMenuExport::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::EnabledChange:     // the transport items follow the buttons
    case QEvent::WindowTitleChange: // each play, stop, pause and advance: the track items
    case QEvent::WindowStateChange: // minimised or not: the show item
        MayHaveChanged();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
