#include "coverart.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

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
    // mkdtemp makes the folder with mode 0700.
    QByteArray name = m_runtimeDir + "/lumbra-cover-XXXXXX";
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
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(picture) != picture.size()) {
        file.remove();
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
