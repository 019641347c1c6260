#include "mediaremote.h"

#include "controlids.h"
#include "mediadevice.h"
#include "playercore.h"
#include "playmode.h"
#include "remotebar.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

// The controls whose enabled state a remote reads.
constexpr std::array<int, 4> kWatchedControls{IDC_PLAY, IDC_STOP, IDC_PAUSE, IDCANCEL};

} // namespace

MediaRemote::MediaRemote(RemoteBar& bar, QObject* parent)
    : QObject(parent), m_bar(bar), m_player(bar.Player()) {
    bar.Window().installEventFilter(this);
    for (const int id : kWatchedControls) {
        if (QWidget* control = bar.Control(id))
            control->installEventFilter(this);
    }
    QAbstractItemModel* tracks = qobject_cast<QComboBox*>(bar.Control(IDC_TRACKS))->model();
    connect(tracks, &QAbstractItemModel::rowsInserted, this, &MediaRemote::Schedule);
    connect(tracks, &QAbstractItemModel::modelReset, this, &MediaRemote::Schedule);
    // The mixer's changes reach the GUI thread whichever thread tells them.
    m_player.Device().SetVolumeListener([this](double /*volume*/) {
        QMetaObject::invokeMethod(this, &MediaRemote::Schedule, Qt::QueuedConnection);
    });
    // A length found by a scan after the first answer: the desktop's bar learns it.
    m_player.Device().SetLengthListener([this] { Schedule(); });
}

MediaRemote::~MediaRemote() {
    m_player.Device().SetVolumeListener({});
    m_player.Device().SetLengthListener({});
}

MediaRemote::State MediaRemote::Current() const {
    State state;
    if (Enabled(IDC_PAUSE))
        state.status = Status::Playing;
    else if (m_player.Paused() == 1)
        state.status = Status::Paused;
    if (const CTrackEntry* entry = m_player.Tracks().Find(m_player.CurrentIndex())) {
        state.trackIndex = m_player.CurrentIndex();
        state.title = entry->DisplayName();
        state.path = entry->Path();
    }
    // As the bar's menu offers the next and previous items.
    const TrackList& list = m_player.Tracks();
    const int current = m_player.CurrentIndex();
    switch (m_player.PlayMode()) {
    case InOrder:
        state.canGoNext = list.Find(current + 1) != nullptr;
        state.canGoPrevious = current >= 1 && list.Find(current - 1) != nullptr;
        break;
    case Random:
        state.canGoNext = !list.IsEmpty();
        state.canGoPrevious = list.Find(m_player.PreviousIndex()) != nullptr;
        break;
    default:
        break;
    }
    state.canPlay = Enabled(IDC_PLAY) || Enabled(IDCANCEL);
    state.canPause = Enabled(IDC_PAUSE);
    state.playMode = m_player.PlayMode();
    return state;
}

qint64 MediaRemote::AskMs(const char* command) const {
    return m_player.StatusMs(command);
}

qint64 MediaRemote::PositionMs() const {
    return AskMs("status mp_dev position");
}

qint64 MediaRemote::LengthMs() const {
    return AskMs("status mp_dev length");
}

bool MediaRemote::SeekTo(qint64 positionMs) {
    if (m_player.DeviceOpened() == 0)
        return false;
    const std::string command = "seek mp_dev to " + std::to_string(std::max<qint64>(0, positionMs));
    return m_player.PlainSend(command) == 0;
}

double MediaRemote::Volume() const {
    return m_player.Device().Volume();
}

void MediaRemote::SetVolume(double volume) {
    if (std::isnan(volume))
        return;
    m_player.Device().SetVolume(std::clamp(volume, 0.0, 1.0));
    Schedule();
}

void MediaRemote::SetPlayMode(int playMode) {
    m_player.SetPlayMode(playMode);
    Schedule();
}

void MediaRemote::PlayPause() {
    if (Enabled(IDC_PAUSE))
        Send(IDC_PAUSE);
    else
        Play();
}

void MediaRemote::Play() {
    if (Enabled(IDC_PAUSE))
        return; // already playing
    // Play resumes or replays the last track; before any track was played only the play-shown
    // button can start one.
    if (Enabled(IDC_PLAY))
        Send(IDC_PLAY);
    else if (Enabled(IDCANCEL))
        Send(IDCANCEL);
}

void MediaRemote::Pause() {
    if (Enabled(IDC_PAUSE))
        Send(IDC_PAUSE);
}

void MediaRemote::Stop() {
    if (Enabled(IDC_STOP))
        Send(IDC_STOP);
}

void MediaRemote::Next() {
    if (Current().canGoNext)
        Send(ID_NEXT_TRACK);
}

void MediaRemote::Previous() {
    if (Current().canGoPrevious)
        Send(ID_PREV_TRACK);
}

void MediaRemote::Open(const QList<QByteArray>& paths) {
    if (!paths.isEmpty())
        m_bar.OnOpenFiles(paths);
}

void MediaRemote::Raise() {
    // As the tray menu's show item.
    Send(ID_SHOW_BAR);
}

bool MediaRemote::Enabled(int id) const {
    return m_bar.IsControlEnabled(id);
}

void MediaRemote::Send(int id) {
    m_bar.OnCommand(id);
}

bool MediaRemote::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowTitleChange:
    case QEvent::EnabledChange:
    case QEvent::WindowActivate: // after the properties sheet, the play mode may differ
    case QEvent::ChildRemoved:   // the properties sheet has ended
        Schedule();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void MediaRemote::Schedule() {
    // One notice for the several changes a command makes.
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        Q_EMIT MayHaveChanged();
    });
}
