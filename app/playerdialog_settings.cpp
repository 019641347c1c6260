// The bar's settings: the seven settings and the window position, read at start and written at
// exit. Values are taken and written back as they are; none is compared against its range.
#include "playerdialog.h"

#include <algorithm>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include "profile.h"
#include "settingkeys.h"

namespace {

// A saved rectangle that meets no screen (a screen since unplugged, a smaller desktop) would put
// the bar where no one can reach it.
bool MeetsAnyScreen(const QRect& rect) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(), [&rect](const QScreen* screen) {
        return screen->geometry().intersects(rect);
    });
}

bool HasSavedValue(Profile& profile, QLatin1StringView key) {
    return !profile.ReadString(SettingKeys::kPositionSection, key, QString()).isEmpty();
}

} // namespace

void CPlayerDialog::LoadSettings() {
    using namespace SettingKeys;
    m_initPath1 = m_profile.ReadBytes(kMainSection, kInitPath1, QByteArray());
    m_initPath2 = m_profile.ReadBytes(kMainSection, kInitPath2, QByteArray());
    m_initPath3 = m_profile.ReadBytes(kMainSection, kInitPath3, QByteArray());
    m_lastFolder = m_profile.ReadBytes(kMainSection, kPath, QByteArray());
    m_alwaysOnTop = m_profile.ReadInt(kMainSection, kWindowposMode, kDefaultWindowposMode);
    m_playAfterDrop =
        m_profile.ReadInt(kMainSection, kDragAndDropPlayMode, kDefaultDragAndDropPlayMode);
    m_playMode = m_profile.ReadInt(kMainSection, kPlayMode, kDefaultPlayMode);
}

void CPlayerDialog::SaveSettings() {
    using namespace SettingKeys;
    m_profile.WriteBytes(kMainSection, kInitPath1, m_initPath1);
    m_profile.WriteBytes(kMainSection, kInitPath2, m_initPath2);
    m_profile.WriteBytes(kMainSection, kInitPath3, m_initPath3);
    m_profile.WriteBytes(kMainSection, kPath, m_lastFolder);
    m_profile.WriteInt(kMainSection, kWindowposMode, m_alwaysOnTop);
    m_profile.WriteInt(kMainSection, kPlayMode, m_playMode);
    m_profile.WriteInt(kMainSection, kDragAndDropPlayMode, m_playAfterDrop);
    // A failed write is reported by the profile; the exit goes on.
    static_cast<void>(m_profile.Save());
}

void CPlayerDialog::RestoreWindowPosition() {
    using namespace SettingKeys;
    // With no saved position the bar is not moved, which leaves its place to the window manager.
    // A key counts as saved when it has a value: an empty one reads as the default, as missing.
    if (!HasSavedValue(m_profile, kWinposX) && !HasSavedValue(m_profile, kWinposY))
        return;
    const QRect frame = frameGeometry();
    const int x = m_profile.ReadInt(kPositionSection, kWinposX, frame.left());
    const int y = m_profile.ReadInt(kPositionSection, kWinposY, frame.top());
    const QRect saved(QPoint(x, y), frame.size());
    if (!MeetsAnyScreen(saved))
        return; // off every screen: keep the place the platform gives the bar
    // Also when the bar is there already (a bar saved at the screen's corner (0, 0), where a
    // window that was never placed sits): the move is what asks the window manager for the place.
    move(x, y); // a window's position is its frame's top-left corner; the size stays
    update();
}

void CPlayerDialog::SaveWindowPosition() {
    using namespace SettingKeys;
    // While minimised, the position saved by an earlier run stays.
    if (isMinimized())
        return;
    const QRect frame = frameGeometry();
    m_profile.WriteInt(kPositionSection, kWinposX, frame.left());
    m_profile.WriteInt(kPositionSection, kWinposY, frame.top());
    m_profile.WriteInt(kPositionSection, kWinposW, frame.width());
    m_profile.WriteInt(kPositionSection, kWinposH, frame.height());
    static_cast<void>(m_profile.Save());
}
