#include "deadleftovers.h"

#include "profilefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <optional>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removal is a tidying up: what cannot be removed now is tried again at the next start.

// The pid a name carries, when it is a decimal number as the player writes it.
std::optional<pid_t> PidOf(const QString& digits) {
    bool ok = false;
    const long pid = digits.toLong(&ok);
    if (!ok || pid <= 0 || digits.startsWith(QLatin1Char('0')))
        return std::nullopt;
    return static_cast<pid_t>(pid);
}

// Only no process at all: one of another user answers EPERM and counts as running.
bool Ended(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// lstat's view of path, so that a link is seen as a link, or nullopt.
std::optional<struct stat> StatusOf(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

bool Ours(const struct stat& status) {
    return status.st_uid == ::geteuid();
}

// The entries of folder as the file system has them, without "." and "..".
QStringList EntriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Empties a dead player's covers' folder and removes it; false when it holds anything that is
// not one of its cover files, which is then left as it was.
bool RemoveCoverFolder(const QString& folder) {
    static const QRegularExpression coverName(QStringLiteral("^cover-[0-9]+\\.(jpg|png|gif)$"));
    const QStringList entries = EntriesOf(folder);
    for (const QString& entry : entries) {
        const std::optional<struct stat> status = StatusOf(folder + QLatin1Char('/') + entry);
        if (!coverName.match(entry).hasMatch() || !status || !S_ISREG(status->st_mode) ||
            !Ours(*status))
            return false;
    }
    for (const QString& entry : entries)
        ::unlink(QFile::encodeName(folder + QLatin1Char('/') + entry).constData());
    return ::rmdir(QFile::encodeName(folder).constData()) == 0;
}

} // namespace

namespace deadleftovers {

void RemoveCoverFolders(const QByteArray& runtimeDir) {
    if (runtimeDir.isEmpty())
        return;
    // mkdtemp's six characters are letters and digits.
    static const QRegularExpression folderName(
        QStringLiteral("^lumbra-cover-([0-9]+)-[A-Za-z0-9]{6}$"));
    const QString runtime = QFile::decodeName(runtimeDir);
    for (const QString& entry : EntriesOf(runtime)) {
        const QRegularExpressionMatch match = folderName.match(entry);
        if (!match.hasMatch())
            continue;
        const QString folder = runtime + QLatin1Char('/') + entry;
        const std::optional<struct stat> status = StatusOf(folder);
        // As mkdtemp makes it: a real folder of this user, closed to others.
        if (!status || !S_ISDIR(status->st_mode) || !Ours(*status) || (status->st_mode & 077) != 0)
            continue;
        const std::optional<pid_t> pid = PidOf(match.captured(1));
        if (pid && Ended(*pid))
            RemoveCoverFolder(folder);
    }
}

void RemoveProfileTemporaries(const QString& profilePath) {
    const QFileInfo written(ProfileFile::WrittenPath(profilePath));
    const QRegularExpression temporaryName(
        QStringLiteral("^\\.%1\\.([0-9]+)\\.[0-9]+\\.tmp$")
            .arg(QRegularExpression::escape(written.fileName())));
    const QString folder = written.absolutePath();
    for (const QString& entry : EntriesOf(folder)) {
        const QRegularExpressionMatch match = temporaryName.match(entry);
        if (!match.hasMatch())
            continue;
        const QString path = folder + QLatin1Char('/') + entry;
        const std::optional<struct stat> status = StatusOf(path);
        if (!status || !S_ISREG(status->st_mode) || !Ours(*status))
            continue;
        const std::optional<pid_t> pid = PidOf(match.captured(1));
        if (pid && Ended(*pid))
            ::unlink(QFile::encodeName(path).constData());
    }
}

} // namespace deadleftovers
