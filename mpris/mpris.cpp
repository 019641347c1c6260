// The MPRIS 2 interfaces. Property values come from MediaRemote; after each change of the bar
// the properties that differ from the last announced ones are sent in one PropertiesChanged.
#include "mpris.h"

#include "localpaths.h"
#include "playmode.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kServiceName = QStringLiteral("org.mpris.MediaPlayer2.lumbra");

QString StatusText(MediaRemote::Status status) {
    switch (status) {
    case MediaRemote::Status::Playing:
        return QStringLiteral("Playing");
    case MediaRemote::Status::Paused:
        return QStringLiteral("Paused");
    case MediaRemote::Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

// A file url whose path keeps the file's bytes, percent-encoded where they are not plain ASCII.
QString FileUrl(const QByteArray& path) {
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

QString TrackIdOf(const MediaRemote::State& state) {
    if (state.trackIndex < 0)
        return QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
    return QStringLiteral("/io/github/lumbra/Lumbra/track/%1").arg(state.trackIndex);
}

// The play modes as MPRIS's loop and shuffle: random plays on through the list.
QString LoopStatusOf(int playMode) {
    switch (playMode) {
    case RepeatOne:
        return QStringLiteral("Track");
    case InOrder:
    case Random:
        return QStringLiteral("Playlist");
    default:
        break;
    }
    return QStringLiteral("None");
}

} // namespace

MprisService::MprisService(MediaRemote& remote, QObject* parent)
    : MprisService(remote, qgetenv("XDG_RUNTIME_DIR"), parent) {}

MprisService::MprisService(MediaRemote& remote, const QByteArray& runtimeDir, QObject* parent)
    : QObject(parent), m_remote(remote), m_tags(runtimeDir) {
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    connect(&m_remote, &MediaRemote::MayHaveChanged, this, &MprisService::OnBarChanged);
    connect(&m_tags, &TrackTagLoader::Ready, this, &MprisService::AnnounceChanges);
    m_announced = PlayerProperties();
}

bool MprisService::Register() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    m_announced = PlayerProperties();
    m_registered = true;
    // The one-player check normally keeps the name free; a player run without that check
    // takes a name of its own, as MPRIS allows.
    if (bus.registerService(kServiceName))
        return true;
    return bus.registerService(kServiceName + QStringLiteral(".instance%1").arg(getpid()));
}

QVariantMap MprisService::PlayerProperties() const {
    const MediaRemote::State state = m_remote.Current();
    return {
        {QStringLiteral("PlaybackStatus"), StatusText(state.status)},
        {QStringLiteral("Metadata"), Metadata()},
        {QStringLiteral("CanGoNext"), state.canGoNext},
        {QStringLiteral("CanGoPrevious"), state.canGoPrevious},
        {QStringLiteral("CanPlay"), state.canPlay},
        {QStringLiteral("CanPause"), state.canPause},
        {QStringLiteral("CanSeek"), m_remote.LengthMs() > 0},
        {QStringLiteral("LoopStatus"), LoopStatusOf(state.playMode)},
        {QStringLiteral("Shuffle"), state.playMode == Random},
        {QStringLiteral("Volume"), m_remote.Volume()},
    };
}

QString MprisService::TrackId() const {
    return TrackIdOf(m_remote.Current());
}

QVariantMap MprisService::Metadata() const {
    const MediaRemote::State state = m_remote.Current();
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(TrackIdOf(state)))}};
    if (state.trackIndex < 0)
        return metadata;
    metadata.insert(QStringLiteral("xesam:url"), FileUrl(state.path));
    QString title = state.title;
    const TrackTagLoader::Result* read = m_tags.Current();
    if (read != nullptr && read->path == state.path) {
        const tags::TrackTags& tags = read->tags;
        if (!tags.title.isEmpty())
            title = tags.title;
        if (!tags.artist.isEmpty())
            metadata.insert(QStringLiteral("xesam:artist"), QStringList{tags.artist});
        if (!tags.album.isEmpty())
            metadata.insert(QStringLiteral("xesam:album"), tags.album);
        if (tags.trackNumber > 0)
            metadata.insert(QStringLiteral("xesam:trackNumber"), tags.trackNumber);
        if (!read->artPath.isEmpty())
            metadata.insert(QStringLiteral("mpris:artUrl"),
                            FileUrl(QFile::encodeName(read->artPath)));
    }
    metadata.insert(QStringLiteral("xesam:title"), title);
    if (const qint64 length = m_remote.LengthMs(); length > 0)
        metadata.insert(QStringLiteral("mpris:length"), length * 1000);
    return metadata;
}

void MprisService::OnBarChanged() {
    // The tags are read once the track is the current one.
    const MediaRemote::State state = m_remote.Current();
    if (state.trackIndex >= 0)
        m_tags.Request(state.path);
    AnnounceChanges();
}

void MprisService::AnnounceChanges() {
    const QVariantMap now = PlayerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (m_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    m_announced = now;
    if (changed.isEmpty())
        return;
    Q_EMIT PropertiesChanged(changed);
    if (!m_registered)
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << kPlayerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisRootAdaptor::Identity() const {
    return QStringLiteral("Lumbra");
}

QString MprisRootAdaptor::DesktopEntry() const {
    return QGuiApplication::desktopFileName();
}

QStringList MprisRootAdaptor::SupportedUriSchemes() const {
    return {QStringLiteral("file")};
}

QStringList MprisRootAdaptor::SupportedMimeTypes() const {
    return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-mpegurl"),
            QStringLiteral("audio/mpegurl"), QStringLiteral("application/vnd.apple.mpegurl"),
            QStringLiteral("audio/x-scpls")};
}

void MprisRootAdaptor::Raise() {
    m_service->Remote().Raise();
}

void MprisRootAdaptor::Quit() {
    // After the answer has gone out: the exit ends the event loop.
    QMetaObject::invokeMethod(
        m_service, [service = m_service] { Q_EMIT service->QuitRequested(); },
        Qt::QueuedConnection);
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), m_service(service) {}

QString MprisPlayerAdaptor::PlaybackStatus() const {
    return StatusText(m_service->Remote().Current().status);
}

QVariantMap MprisPlayerAdaptor::Metadata() const {
    return m_service->Metadata();
}

double MprisPlayerAdaptor::Volume() const {
    return m_service->Remote().Volume();
}

void MprisPlayerAdaptor::SetVolume(double volume) {
    m_service->Remote().SetVolume(volume);
}

QString MprisPlayerAdaptor::LoopStatus() const {
    return LoopStatusOf(m_service->Remote().Current().playMode);
}

void MprisPlayerAdaptor::SetLoopStatus(const QString& status) {
    MediaRemote& remote = m_service->Remote();
    if (status == QLatin1String("None"))
        remote.SetPlayMode(PlayOnce);
    else if (status == QLatin1String("Track"))
        remote.SetPlayMode(RepeatOne);
    else if (status == QLatin1String("Playlist") && remote.Current().playMode != Random)
        remote.SetPlayMode(InOrder); // random already plays through the list
}

bool MprisPlayerAdaptor::Shuffle() const {
    return m_service->Remote().Current().playMode == Random;
}

void MprisPlayerAdaptor::SetShuffle(bool shuffle) {
    MediaRemote& remote = m_service->Remote();
    if (shuffle)
        remote.SetPlayMode(Random);
    else if (remote.Current().playMode == Random)
        remote.SetPlayMode(InOrder);
}

qlonglong MprisPlayerAdaptor::Position() const {
    const qint64 position = m_service->Remote().PositionMs();
    return position < 0 ? 0 : position * 1000;
}

bool MprisPlayerAdaptor::CanSeek() const {
    return m_service->Remote().LengthMs() > 0;
}

bool MprisPlayerAdaptor::CanGoNext() const {
    return m_service->Remote().Current().canGoNext;
}

bool MprisPlayerAdaptor::CanGoPrevious() const {
    return m_service->Remote().Current().canGoPrevious;
}

bool MprisPlayerAdaptor::CanPlay() const {
    return m_service->Remote().Current().canPlay;
}

bool MprisPlayerAdaptor::CanPause() const {
    return m_service->Remote().Current().canPause;
}

void MprisPlayerAdaptor::AfterAnswer(void (MediaRemote::*request)()) {
    // A track that cannot be read shows a message box, which must not open inside the bus's
    // call: the request runs from the event loop once the call has its answer.
    QTimer::singleShot(0, m_service,
                       [service = m_service, request] { (service->Remote().*request)(); });
}

void MprisPlayerAdaptor::Next() {
    AfterAnswer(&MediaRemote::Next);
}

void MprisPlayerAdaptor::Previous() {
    AfterAnswer(&MediaRemote::Previous);
}

void MprisPlayerAdaptor::Pause() {
    m_service->Remote().Pause();
}

void MprisPlayerAdaptor::PlayPause() {
    AfterAnswer(&MediaRemote::PlayPause);
}

void MprisPlayerAdaptor::Stop() {
    m_service->Remote().Stop();
}

void MprisPlayerAdaptor::Play() {
    AfterAnswer(&MediaRemote::Play);
}

void MprisPlayerAdaptor::Seek(qlonglong offset) {
    // A seek past the end goes to the end, which ends the track as its end does: the play mode
    // decides what follows, as MPRIS's Next. Any offset, up to either end of its range, lands
    // between the start and the end.
    MediaRemote& remote = m_service->Remote();
    const qint64 length = remote.LengthMs();
    const qint64 position = remote.PositionMs();
    if (length <= 0 || position < 0)
        return;
    qint64 target = 0;
    if (__builtin_add_overflow(position, offset / 1000, &target))
        target = offset < 0 ? 0 : length;
    target = std::clamp<qint64>(target, 0, length);
    if (remote.SeekTo(target))
        Q_EMIT Seeked(target * 1000);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& track, qlonglong position) {
    // Only for the current track, and only within it.
    if (track.path() != m_service->TrackId())
        return;
    MediaRemote& remote = m_service->Remote();
    const qint64 length = remote.LengthMs();
    if (length <= 0 || position < 0 || position > length * 1000)
        return;
    if (remote.SeekTo(position / 1000))
        Q_EMIT Seeked(position / 1000 * 1000);
}

void MprisPlayerAdaptor::OpenUri(const QString& uri) {
    // Only a local file, and only as a drop of it: never a command. Opened from the event loop
    // once the call has its answer, since a file that cannot be read shows a message box.
    QTimer::singleShot(
        0, m_service, [service = m_service, paths = localpaths::LocalFilesOfUriList(uri.toUtf8())] {
            service->Remote().Open(paths);
        });
}
