// The MPRIS 2 interfaces. Property values come from MediaRemote; after each change of the bar
// the properties that differ from the last announced ones are sent in one PropertiesChanged.
#include "mpris.h"

#include "localpaths.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QTimer>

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

QVariantMap MetadataOf(const MediaRemote::State& state) {
    QVariantMap metadata;
    if (state.trackIndex < 0) {
        metadata.insert(QStringLiteral("mpris:trackid"),
                        QVariant::fromValue(QDBusObjectPath(
                            QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))));
        return metadata;
    }
    metadata.insert(
        QStringLiteral("mpris:trackid"),
        QVariant::fromValue(QDBusObjectPath(
            QStringLiteral("/io/github/lumbra/Lumbra/track/%1").arg(state.trackIndex))));
    metadata.insert(QStringLiteral("xesam:title"), state.title);
    metadata.insert(QStringLiteral("xesam:url"), FileUrl(state.path));
    return metadata;
}

} // namespace

MprisService::MprisService(MediaRemote& remote, QObject* parent)
    : QObject(parent), m_remote(remote) {
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    connect(&m_remote, &MediaRemote::MayHaveChanged, this, &MprisService::AnnounceChanges);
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
        {QStringLiteral("Metadata"), MetadataOf(state)},
        {QStringLiteral("CanGoNext"), state.canGoNext},
        {QStringLiteral("CanGoPrevious"), state.canGoPrevious},
        {QStringLiteral("CanPlay"), state.canPlay},
        {QStringLiteral("CanPause"), state.canPause},
    };
}

void MprisService::AnnounceChanges() {
    if (!m_registered)
        return;
    const QVariantMap now = PlayerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (m_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    m_announced = now;
    if (changed.isEmpty())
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
    return {QStringLiteral("audio/mpeg")};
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
    return MetadataOf(m_service->Remote().Current());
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

void MprisPlayerAdaptor::Next() {
    m_service->Remote().Next();
}

void MprisPlayerAdaptor::Previous() {
    m_service->Remote().Previous();
}

void MprisPlayerAdaptor::Pause() {
    m_service->Remote().Pause();
}

void MprisPlayerAdaptor::PlayPause() {
    m_service->Remote().PlayPause();
}

void MprisPlayerAdaptor::Stop() {
    m_service->Remote().Stop();
}

void MprisPlayerAdaptor::Play() {
    m_service->Remote().Play();
}

void MprisPlayerAdaptor::Seek(qlonglong /*offset*/) {
    // CanSeek is false: nothing to do.
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& /*track*/, qlonglong /*position*/) {
    // CanSeek is false: nothing to do.
}

void MprisPlayerAdaptor::OpenUri(const QString& uri) {
    // Only a local file, and only as a drop of it: never a command. Opened from the event loop
    // once the call has its answer, since a file that cannot be read shows a message box.
    QTimer::singleShot(
        0, m_service, [service = m_service, paths = localpaths::LocalFilesOfUriList(uri.toUtf8())] {
            service->Remote().Open(paths);
        });
}
