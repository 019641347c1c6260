#include "tracktagloader.h"

#include "coverart.h"

#include <QThreadPool>

#include <mutex>

// The way back to the loader: a reading that ends after the loader has gone finds no owner.
struct TrackTagLoader::Mailbox {
    std::mutex mutex;
    TrackTagLoader* owner = nullptr;
};

namespace {

// How long the end of the loader waits for a reading still going on (a file on a slow mount);
// after that the reading is left to end on its own.
constexpr int kEndWaitMs = 2000;

} // namespace

TrackTagLoader::TrackTagLoader(const QByteArray& runtimeDir, QObject* parent)
    : QObject(parent), m_art(std::make_shared<CoverArtFiles>(runtimeDir)),
      m_mailbox(std::make_shared<Mailbox>()), m_pool(std::make_unique<QThreadPool>()) {
    m_mailbox->owner = this;
    m_pool->setMaxThreadCount(1);
}

TrackTagLoader::~TrackTagLoader() {
    {
        const std::lock_guard lock(m_mailbox->mutex);
        m_mailbox->owner = nullptr;
    }
    m_art->Close();
    m_pool->clear();
    if (!m_pool->waitForDone(kEndWaitMs))
        (void)m_pool.release(); // its thread still reads; it ends with the process
}

void TrackTagLoader::Request(const QByteArray& path) {
    if (m_hasRequest && path == m_requested)
        return;
    m_hasRequest = true;
    m_requested = path;
    DropCurrent();
    const quint64 serial = ++m_serial;
    // Only the latest track is worth reading.
    m_pool->clear();
    m_pool->start([path, serial, art = m_art, mailbox = m_mailbox] {
        Result result{path, tags::ReadTags(path, CoverArtFiles::kMaxBytes), {}};
        result.artPath = art->Write(result.tags.picture, result.tags.pictureMime);
        result.tags.picture.clear();
        const std::lock_guard lock(mailbox->mutex);
        if (mailbox->owner == nullptr) {
            art->Remove(result.artPath);
            return;
        }
        TrackTagLoader* owner = mailbox->owner;
        QMetaObject::invokeMethod(
            owner, [owner, serial, result] { owner->Deliver(serial, result); },
            Qt::QueuedConnection);
    });
}

void TrackTagLoader::Deliver(quint64 serial, const Result& result) {
    if (serial != m_serial) {
        m_art->Remove(result.artPath); // the track changed meanwhile
        return;
    }
    DropCurrent();
    m_current = result;
    m_ready = true;
    Q_EMIT Ready();
}

void TrackTagLoader::DropCurrent() {
    m_art->Remove(m_current.artPath);
    m_current = Result{};
    m_ready = false;
}
