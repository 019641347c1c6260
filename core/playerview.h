#pragma once

#include "coretext.h"

#include <QString>

class QObject;
class TrackList;

// What the playback core needs of the bar: the combo box of track names, the enabled state of
// controls by id, the window title, message boxes, and the window that receives device notices.
class PlayerView {
public:
    virtual ~PlayerView() = default;

    // Appends as items the names of list's tracks after the first ComboGetCount() ones. The box
    // may read them from list until the next ComboResetContent: the core empties the box before
    // the list.
    virtual void ComboAddTracks(const TrackList& list) = 0;
    virtual void ComboResetContent() = 0;
    virtual int ComboGetCount() const = 0;
    virtual int ComboGetCurSel() const = 0; // -1 when nothing is selected
    virtual void ComboSetCurSel(int index) = 0;

    virtual void EnableControl(int id, bool enable) = 0;
    virtual bool IsControlEnabled(int id) const = 0;

    virtual void SetTitle(const QString& title) = 0;
    // A modal message box with an OK button only.
    virtual void ShowMessage(const QString& text, const QString& caption) = 0;

    virtual QObject* NotifyWindow() = 0;

    // The play mode has changed (PlayerCore::SetPlayMode): what the bar shows of it, the menus'
    // next and previous items, follows.
    virtual void PlayModeChanged() = 0;

    // The text the core shows for which.
    virtual QString Text(CoreText which) const = 0;
};
