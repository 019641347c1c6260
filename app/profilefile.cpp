#include "profilefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// A profile holds a dozen short lines; anything this big is not one, and is left alone.
constexpr qint64 kMaxProfileBytes = 4 * 1024 * 1024;

} // namespace

namespace ProfileFile {

ReadResult Read(const QString& path, std::string& bytes, QString& reason) {
    bytes.clear();
    const QFileInfo info(path);
    if (!info.exists())
        return ReadResult::Missing;
    // Not a regular file (a folder, a FIFO, a device): reading it could block or never end.
    if (!info.isFile()) {
        reason = QStringLiteral("not a regular file");
        return ReadResult::Failed;
    }
    if (info.size() > kMaxProfileBytes) {
        reason = QStringLiteral("larger than %1 bytes").arg(kMaxProfileBytes);
        return ReadResult::Failed;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return ReadResult::Failed;
    }
    const QByteArray data = file.read(kMaxProfileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return ReadResult::Failed;
    }
    if (data.size() > kMaxProfileBytes) {
        reason = QStringLiteral("larger than %1 bytes").arg(kMaxProfileBytes);
        return ReadResult::Failed;
    }
    bytes.assign(data.constData(), static_cast<size_t>(data.size()));
    return ReadResult::Read;
}

bool Replace(const QString& path, const std::string& bytes, QString& reason) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        reason = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    // QSaveFile refuses an existing file that is not writable, keeps the file's permissions, and
    // syncs the temporary file before renaming it over the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
        return false;
    }
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size) {
        reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace ProfileFile
