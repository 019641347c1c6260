/*
 * Takes paths as raw bytes, as text shown by Qt or as a uri-list, and hands back bytes fit for the
 * POSIX calls. Byte paths reach stat, chdir and getcwd without passing through QString, so a name
 * that is not UTF-8 stays intact. Shown text has already lost such bytes, so the folder itself is
 * searched for them. The process's current directory is the one state shared here, and relative
 * paths depend on it at the moment of the call.
 */
#include "localpaths.h"

#include "dirhandle.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace localpaths {

namespace {

// stat follows links, so a dangling link gives nothing, just as a missing path does.
std::optional<struct stat> StatOf(const QByteArray& path) {
    struct stat info {};
    if (path.isEmpty() || ::stat(path.constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// The entry of folder whose name Qt shows as shown, or nothing. An entry whose bytes are the
// shown text itself (a name that really holds U+FFFD) comes first.
std::optional<QByteArray> EntryShownAs(const QByteArray& folder, const QString& shown) {
    const QByteArray asText = QFile::encodeName(shown);
    const dirhandle::DirHandle dir = dirhandle::Open(folder);
    if (!dir)
        return std::nullopt;
    std::vector<QByteArray> matches;
    while (const dirent* entry = readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name == asText)
            return name;
        if (QFile::decodeName(name) == shown)
            matches.push_back(name);
    }
    if (matches.empty())
        return std::nullopt;
    // readdir promises no order, so the smallest name is taken to make the choice repeatable.
    return *std::min_element(matches.begin(), matches.end());
}

// A uri-list line with every byte outside printable ASCII percent-encoded, so that a source that
// sent raw bytes still gives them back whole.
QByteArray EncodeRawBytes(const QByteArray& line) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(line.size());
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        // '%' lies in the kept range, so escapes already sent are not doubled: a raw byte 0x83
        // becomes %83, and a sent %83 stays %83.
        if (byte > 0x20 && byte < 0x7f) {
            encoded.push_back(c);
            continue;
        }
        encoded.push_back('%');
        encoded.push_back(kHex[byte >> 4]);
        encoded.push_back(kHex[byte & 0x0f]);
    }
    return encoded;
}

} // namespace

QByteArray CurrentDirectory() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only ERANGE means the buffer was too small; any other error would repeat however large
        // it grew.
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return QByteArray(buffer.data());
}

bool SetCurrentDirectory(const QByteArray& path) {
    return !path.isEmpty() && ::chdir(path.constData()) == 0;
}

QByteArray AbsoluteFromCurrent(const QByteArray& path) {
    if (path.isEmpty() || path.startsWith('/'))
        return path;
    return CurrentDirectory() + '/' + path;
}

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {};
    // "/a.mp3" has its slash at 0 and gives "/", where left(0) would give an empty path;
    // "/music/a.mp3" gives "/music".
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

bool IsDirectory(const QByteArray& path) {
    const auto info = StatOf(path);
    return info && S_ISDIR(info->st_mode);
}

bool IsFile(const QByteArray& path) {
    const auto info = StatOf(path);
    return info && S_ISREG(info->st_mode);
}

QByteArray FromShownPath(const QString& shown) {
    if (!shown.contains(QChar::ReplacementCharacter))
        return QFile::encodeName(shown);
    const QStringList parts = shown.split(QLatin1Char('/'));
    QByteArray resolved;
    // For "/m/x" the parts are "", "m" and "x": the first adds nothing, "m" is looked up in "/"
    // and "x" in "/m".
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // The folder that holds this part: the parts before it, the root, or the current one.
        const QByteArray folder = i == 0 ? QByteArray(".") : resolved.isEmpty() ? "/" : resolved;
        if (i > 0)
            resolved += '/';
        const QString& part = parts[i];
        const auto entry =
            part.contains(QChar::ReplacementCharacter) ? EntryShownAs(folder, part) : std::nullopt;
        resolved += entry ? *entry : QFile::encodeName(part);
    }
    return resolved;
}

QList<QByteArray> LocalFilesOfUriList(const QByteArray& uriList) {
    QList<QByteArray> paths;
    for (const QByteArray& rawLine : uriList.split('\n')) {
        // Trimming also drops the "\r" left over from CRLF line ends.
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(EncodeRawBytes(line));
        if (!url.isValid() || url.scheme() != QLatin1String("file"))
            continue;
        if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
            continue;
        // The path is taken still encoded, hence plain ASCII, and decoded to bytes here; a decoded
        // QString would lose bytes that are not UTF-8.
        const QByteArray path =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (!path.isEmpty())
            paths.push_back(path);
    }
    return paths;
}

} // namespace localpaths
