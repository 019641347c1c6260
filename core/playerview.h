#pragma once

#include <QString>

class QObject;

// What the playback core needs of the bar: the combo box of track names, the enabled state of
// controls by id, the window title, message boxes, and the window that receives device notices.
class PlayerView {
public:
    virtual ~PlayerView() = default;

    virtual void ComboAddString(const QString& text) = 0;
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
};
