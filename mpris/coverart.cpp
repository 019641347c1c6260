#include "coverart.h"

#include "mprislog.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes bytes as the new file path, unbuffered, so that a full folder shows at the write or at
// the close, never after them. False, with errno set and the file removed, unless all of it is
// in the file.
bool WriteNewFile(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    bool written = true;
    while (left > 0) {
        const ssize_t done = ::write(fd, data, static_cast<size_t>(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done == 0)
            errno = ENOSPC; // nothing taken: as the kernel says of a full file system
        if (done <= 0) {
            written = false;
            break;
        }
        data += done;
        left -= done;
    }
    // Some file systems report a failed write only at the close.
    if (::close(fd) != 0)
        written = false;
    if (!written) {
        const int error = errno;
        ::unlink(path.constData());
        errno = error;
    }
    return written;
}

QString SuffixOf(const QString& mimeType) {
    if (mimeType.compare(QLatin1String("image/png"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(".png");
    if (mimeType.compare(QLatin1String("image/gif"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(".gif");
    return QStringLiteral(".jpg");
}

} // namespace

CoverArtFiles::CoverArtFiles(QByteArray runtimeDir) : m_runtimeDir(std::move(runtimeDir)) {}

CoverArtFiles::~CoverArtFiles() {
    Close();
}

bool CoverArtFiles::MakeFolder() {
    if (!m_folder.isEmpty())
        return true;
    if (m_runtimeDir.isEmpty())
        return false;
    // mkdtemp makes the folder with mode 0700. The pid in its name lets a later start know the
    // folder of a player that was killed (deadleftovers).
    QByteArray name = m_runtimeDir + "/lumbra-cover-" + QByteArray::number(::getpid()) + "-XXXXXX";
    if (mkdtemp(name.data()) == nullptr)
        return false;
    m_folder = QFile::decodeName(name);
    return true;
}

QString CoverArtFiles::Write(const QByteArray& picture, const QString& mimeType) {
    if (picture.isEmpty() || picture.size() > kMaxBytes)
        return {};
    const std::lock_guard lock(m_mutex);
    if (m_closed || !MakeFolder())
        return {};
    const QString path =
        m_folder + QStringLiteral("/cover-%1").arg(++m_written) + SuffixOf(mimeType);
    // Only a whole file is handed out: the desktop would show a cut or empty one as it is.
    const QByteArray name = QFile::encodeName(path);
    if (!WriteNewFile(name, picture)) {
        qCWarning(lcMpris, "cannot write the cover %s: %s", name.constData(), std::strerror(errno));
        return {};
    }
    return path;
}

void CoverArtFiles::Remove(const QString& path) {
    if (!path.isEmpty())
        QFile::remove(path);
}

void CoverArtFiles::Close() {
    const std::lock_guard lock(m_mutex);
    m_closed = true;
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    m_folder.clear();
}
