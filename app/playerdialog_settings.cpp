// The bar's settings: the seven settings and the window position, read at start and, at exit,
// put in the profile, which ExitBar then saves once. Values are taken and written back as they
// are; none is compared against its range, except that the bar is kept on a screen.
#include "playerdialog.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include "profile.h"
#include "settingkeys.h"
#include "windowframe.h"

namespace {

// Half-open span [start, start + length) in 64 bits: a saved edge may be any int, and the far
// edge of a bar placed at the limit does not fit an int.
struct Span {
    qint64 start;
    qint64 end;

    Span(qint64 from, qint64 length) : start(from), end(from + length) {}
    qint64 Overlap(const Span& other) const {
        return std::max<qint64>(0, std::min(end, other.end) - std::max(start, other.start));
    }
    // The start that moves this span into area, or, when it is longer than area, puts its start
    // at the area's.
    qint64 ClampedInto(const Span& area) const {
        return std::max(area.start, std::min(start, area.end - (end - start)));
    }
};

// The screen that shows the most of the saved rectangle, or null. A rectangle that meets no
// screen (a screen since unplugged, a smaller desktop, a number edited by hand) would put the
// bar where no one can reach it.
const QScreen* ScreenShowing(QPoint topLeft, QSize size) {
    const Span columns(topLeft.x(), size.width());
    const Span rows(topLeft.y(), size.height());
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        const qint64 shown = columns.Overlap(Span(area.x(), area.width())) *
                             rows.Overlap(Span(area.y(), area.height()));
        if (shown > bestArea) {
            best = screen;
            bestArea = shown;
        }
    }
    return best;
}

// The saved place moved as little as needed for the whole bar to lie in the screen's available
// area, so that a position saved at another scale or screen size keeps every button reachable.
QPoint ClampedInto(const QScreen& screen, QPoint topLeft, QSize size) {
    const QRect area = screen.availableGeometry();
    const qint64 x = Span(topLeft.x(), size.width()).ClampedInto(Span(area.x(), area.width()));
    const qint64 y = Span(topLeft.y(), size.height()).ClampedInto(Span(area.y(), area.height()));
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

// The keys of the three startup folders, in the order of CPlayerDialog::InitPaths.
constexpr std::array<QLatin1StringView, 3> kInitPathKeys{
    SettingKeys::kInitPath1, SettingKeys::kInitPath2, SettingKeys::kInitPath3};

bool HasSavedValue(Profile& profile, QLatin1StringView key) {
    return !profile.ReadString(SettingKeys::kPositionSection, key, QString()).isEmpty();
}

} // namespace

void CPlayerDialog::LoadSettings() {
    using namespace SettingKeys;
    for (std::size_t slot = 0; slot < m_initPaths.size(); ++slot)
        m_initPaths[slot] = m_profile.ReadBytes(kMainSection, kInitPathKeys[slot], QByteArray());
    m_lastFolder = m_profile.ReadBytes(kMainSection, kPath, QByteArray());
    m_alwaysOnTop = m_profile.ReadInt(kMainSection, kWindowposMode, kDefaultWindowposMode);
    m_playAfterDrop =
        m_profile.ReadInt(kMainSection, kDragAndDropPlayMode, kDefaultDragAndDropPlayMode);
    SetPlayMode(m_profile.ReadInt(kMainSection, kPlayMode, kDefaultPlayMode));
    m_subfolderMode = m_profile.ReadInt(kMainSection, kSubfolderMode, kDefaultSubfolderMode);
}

void CPlayerDialog::SaveSettings() {
    using namespace SettingKeys;
    for (std::size_t slot = 0; slot < m_initPaths.size(); ++slot)
        m_profile.WriteBytes(kMainSection, kInitPathKeys[slot], m_initPaths[slot]);
    m_profile.WriteBytes(kMainSection, kPath, m_lastFolder);
    m_profile.WriteInt(kMainSection, kWindowposMode, m_alwaysOnTop);
    m_profile.WriteInt(kMainSection, kPlayMode, PlayMode());
    m_profile.WriteInt(kMainSection, kDragAndDropPlayMode, m_playAfterDrop);
    m_profile.WriteInt(kMainSection, kSubfolderMode, m_subfolderMode);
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
    const QScreen* screen = ScreenShowing(QPoint(x, y), frame.size());
    if (screen == nullptr)
        return; // off every screen: keep the place the window manager gives the bar
    // Also when the bar is there already (a bar saved at the screen's corner (0, 0), where a
    // window that was never placed sits): the move is what asks the window manager for the place.
    // A window's position is its frame's top-left corner; the size stays.
    move(ClampedInto(*screen, QPoint(x, y), frame.size()));
    update();
}

void CPlayerDialog::SaveWindowPosition() {
    using namespace SettingKeys;
    // While minimised, and before the bar was first shown, the position saved by an earlier run
    // stays: the bar has no place of its own on the screen then.
    if (isMinimized() || !isVisible())
        return;
    const QRect frame = SavedFrame(frameGeometry(), geometry());
    m_profile.WriteInt(kPositionSection, kWinposX, frame.left());
    m_profile.WriteInt(kPositionSection, kWinposY, frame.top());
    m_profile.WriteInt(kPositionSection, kWinposW, frame.width());
    m_profile.WriteInt(kPositionSection, kWinposH, frame.height());
}
