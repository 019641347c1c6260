#include "profilefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A profile holds a dozen short lines; anything this big is not one, and is left alone.
constexpr qint64 kMaxProfileBytes = 4 * 1024 * 1024;

// The step that failed and the system's word for why.
QString Describe(const char* step, int error) {
    return QStringLiteral("%1: %2").arg(QLatin1StringView(step),
                                        QString::fromLocal8Bit(std::strerror(error)));
}

// Creates "<prefix>.<pid>.<n>.tmp" exclusively, readable and writable as the umask allows for a
// new file; returns its descriptor and name, or -1.
int CreateTemporary(const QByteArray& prefix, std::string& name) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix.toStdString() + '.' + std::to_string(::getpid()) + '.' +
               std::to_string(counter++) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = EIO; // not seen on a file, but nothing would ever be written
        if (written <= 0)
            return false;
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

bool InGroup(gid_t group) {
    if (group == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int filled = ::getgroups(count, groups.data());
    return filled > 0 && std::find(groups.begin(), groups.begin() + filled, group) != groups.end();
}

// Whether the permission bits let this process write, read as they apply to a process without
// privileges: root passes every access() check, and would otherwise replace a file or write into
// a folder that the user made read-only.
bool BitsLetWrite(const struct stat& status) {
    mode_t bit = S_IWOTH;
    if (status.st_uid == ::geteuid())
        bit = S_IWUSR;
    else if (InGroup(status.st_gid))
        bit = S_IWGRP;
    return (status.st_mode & bit) != 0;
}

// Makes the rename itself lasting. The new file is in place already, so a failure here is not a
// failed save: it is only less certain to survive a power cut.
void SyncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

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
    // Room for the size just seen and one byte more; only a file that grew since is read on, up to
    // the limit and one byte past it.
    QByteArray data = file.read(info.size() + 1);
    if (data.size() > info.size() && file.error() == QFileDevice::NoError)
        data += file.read(kMaxProfileBytes + 1 - data.size());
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

QString WrittenPath(const QString& path) {
    // A profile that is a link is replaced where the link points, and the link stays.
    const QFileInfo info(path);
    return info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath()
                                                                   : info.absoluteFilePath();
}

bool Replace(const QString& path, const std::string& bytes, QString& reason) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        reason = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    const QString target = WrittenPath(path);
    const QFileInfo targetInfo(target);
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray targetFolder = QFile::encodeName(targetInfo.absolutePath());

    struct stat old {};
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    // A file or folder the user made read-only stays as it is, also for root.
    if (exists && !BitsLetWrite(old)) {
        reason = Describe("cannot write the file", EACCES);
        return false;
    }
    if (exists && ::access(targetName.constData(), W_OK) != 0) {
        reason = Describe("cannot write the file", errno);
        return false;
    }
    struct stat folderStatus {};
    if (::stat(targetFolder.constData(), &folderStatus) == 0 && !BitsLetWrite(folderStatus)) {
        reason = Describe("cannot write in the folder", EACCES);
        return false;
    }

    std::string temporary;
    const int fd =
        CreateTemporary(targetFolder + "/." + QFile::encodeName(targetInfo.fileName()), temporary);
    if (fd < 0) {
        reason = Describe("cannot create a temporary file", errno);
        return false;
    }

    // Every step that can meet a full disk or a failing device is checked: the write, the sync
    // that puts the data on the disk, the close (some file systems report there) and the rename.
    // The first failure is the one reported; the temporary file goes and the old file stays.
    const char* failedStep = nullptr;
    int error = 0;
    const auto fail = [&failedStep, &error](const char* step) {
        if (failedStep == nullptr) {
            failedStep = step;
            error = errno;
        }
    };
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0)
        fail("cannot keep the file's permissions");
    if (failedStep == nullptr && !WriteAll(fd, bytes))
        fail("cannot write the temporary file");
    if (failedStep == nullptr && ::fsync(fd) != 0)
        fail("cannot flush the temporary file to the disk");
    if (::close(fd) != 0)
        fail("cannot close the temporary file");
    if (failedStep == nullptr && ::rename(temporary.c_str(), targetName.constData()) != 0)
        fail("cannot replace the file");
    if (failedStep != nullptr) {
        ::unlink(temporary.c_str());
        reason = Describe(failedStep, error);
        return false;
    }
    SyncFolder(targetFolder);
    return true;
}

} // namespace ProfileFile
