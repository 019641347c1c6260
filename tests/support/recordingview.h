#pragma once

#include "coretexts.h"
#include "playerview.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// A PlayerView without widgets that records what the core does to the bar: the combo items and
// selection, the enabled state of each control id, every title set and every message box shown.
// The combo box behaves like the bar's track list: adding an item selects nothing, and
// selecting an index outside the items selects none. Controls never touched count as enabled,
// as a freshly created widget is.
class RecordingView : public PlayerView {
public:
    struct Message {
        QString text;
        QString caption;
        QString titleUnder; // the bar's title while the box was open
    };

    QString Text(CoreText which) const override { return QString::fromUtf8(texts::Of(which)); }
    void ComboAddTracks(const TrackList& list) override;
    // An item that no track of the list stands for, as a box left stale would hold.
    void ComboAddString(QStringView text) { m_items.append(text.toString()); }
    void ComboResetContent() override;
    int ComboGetCount() const override { return static_cast<int>(m_items.size()); }
    int ComboGetCurSel() const override { return m_selection; }
    void ComboSetCurSel(int index) override;

    void EnableControl(int id, bool enable) override { m_enabled[id] = enable; }
    bool IsControlEnabled(int id) const override;

    void SetTitle(const QString& title) override { m_titles.append(title); }
    void ShowMessage(const QString& text, const QString& caption) override;

    QObject* NotifyWindow() override { return &m_notifyWindow; }
    // The view shows no menus.
    void PlayModeChanged() override {}

    const QStringList& Items() const { return m_items; }
    // Every title set, oldest first; Title() is the one the bar shows now (empty before any).
    const QStringList& Titles() const { return m_titles; }
    QString Title() const { return m_titles.isEmpty() ? QString() : m_titles.back(); }
    const std::vector<Message>& Messages() const { return m_messages; }

    // Forgets the titles and messages recorded so far; items, selection and states stay.
    void ClearHistory();

private:
    QStringList m_items;
    int m_selection = -1;
    std::map<int, bool> m_enabled;
    QStringList m_titles;
    std::vector<Message> m_messages;
    QObject m_notifyWindow;
};
