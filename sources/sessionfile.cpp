/*
 * Turns a track list, with or without the place reached in it, into M3U8 text and back. Both
 * writers put their entries out through AppendPath, and Parse reads them back through EntryPath,
 * so the two must agree on when a path is a URI. The player's own values sit in lines that begin
 * with "#", which plain playlist readers pass over. Save hands finished bytes to ProfileFile, and
 * Load bounds what it reads before parsing.
 */
#include "sessionfile.h"

#include "profilefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

namespace sessionfile {

namespace {

constexpr QByteArrayView kHeader{"#EXTM3U"};
constexpr QByteArrayView kSessionTag{"#LUMBRA-SESSION:"};
constexpr QByteArrayView kCurrentTag{"#LUMBRA-CURRENT:"};
constexpr QByteArrayView kPositionTag{"#LUMBRA-POSITION:"};
constexpr QByteArrayView kStateTag{"#LUMBRA-STATE:"};
constexpr QByteArrayView kVersion{"1"};
constexpr QByteArrayView kFileScheme{"file://"};

// A session of a hundred thousand long paths stays far below this; anything larger is not one.
constexpr qsizetype kMaxSessionBytes = 64 * 1024 * 1024;

QByteArrayView StateWord(PlayState state) {
    switch (state) {
    case PlayState::Playing:
        return "playing";
    case PlayState::Paused:
        return "paused";
    case PlayState::Stopped:
        break;
    }
    return "stopped";
}

// Compares with StateWord's own output, so reading and writing share one spelling; the match is
// exact, including letter case.
std::optional<PlayState> StateOfWord(QByteArrayView word) {
    for (const PlayState state : {PlayState::Stopped, PlayState::Playing, PlayState::Paused}) {
        if (word == StateWord(state))
            return state;
    }
    return std::nullopt;
}

// A line holds the path as it is unless the path would end the line early or be taken for a
// comment or a URI.
bool NeedsUri(QByteArrayView path) {
    // A carriage return counts too, because Parse cuts one off the end of a line and a name ending
    // in it would come back shorter.
    return path.contains('\n') || path.contains('\r') || !path.startsWith('/');
}

void AppendPath(QByteArray& out, const QByteArray& path) {
    if (NeedsUri(path)) {
        out.append(kFileScheme).append(path.toPercentEncoding("/"));
    } else {
        out += path;
    }
    out += '\n';
}

// The whole text must be a number that fits 64 bits; "12x" or an empty value gives nothing.
std::optional<qint64> Number(QByteArrayView text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The path an entry line names, or empty when it names none.
QByteArray EntryPath(QByteArrayView line) {
    if (line.startsWith(kFileScheme)) {
        const QByteArray path =
            QByteArray::fromPercentEncoding(line.sliced(kFileScheme.size()).toByteArray());
        return path.startsWith('/') ? path : QByteArray();
    }
    return line.startsWith('/') ? line.toByteArray() : QByteArray();
}

} // namespace

QByteArray FormatPlaylist(const QList<QByteArray>& paths) {
    QByteArray out = kHeader.toByteArray() + '\n';
    for (const QByteArray& path : paths)
        AppendPath(out, path);
    return out;
}

QByteArray Format(const Session& session) {
    QByteArray out = kHeader.toByteArray() + '\n';
    const auto appendLine = [&out](QByteArrayView tag, QByteArrayView value) {
        out.append(tag).append(value).append('\n');
    };
    appendLine(kSessionTag, kVersion);
    appendLine(kCurrentTag, QByteArray::number(session.current));
    appendLine(kPositionTag, QByteArray::number(session.positionMs));
    appendLine(kStateTag, StateWord(session.state));
    for (const QByteArray& path : session.paths)
        AppendPath(out, path);
    return out;
}

std::optional<Session> Parse(QByteArrayView bytes) {
    // Left in place, the byte-order mark would make the first line differ from the header.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    Session session;
    bool header = false;
    bool version = false;
    std::optional<qint64> current;
    std::optional<qint64> position;
    std::optional<PlayState> state;
    qsizetype start = 0;
    bool first = true;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        // Without a final line feed this becomes size + 1, which still ends the loop.
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (first) {
            first = false;
            header = line == kHeader;
            if (!header)
                return std::nullopt;
            continue;
        }
        if (line.startsWith(kSessionTag)) {
            // The version must match exactly, and a repeated tag replaces the earlier value, as it
            // does for the other tags.
            version = line.sliced(kSessionTag.size()) == kVersion;
        } else if (line.startsWith(kCurrentTag)) {
            current = Number(line.sliced(kCurrentTag.size()));
        } else if (line.startsWith(kPositionTag)) {
            position = Number(line.sliced(kPositionTag.size()));
        } else if (line.startsWith(kStateTag)) {
            state = StateOfWord(line.sliced(kStateTag.size()));
        } else if (!line.startsWith('#')) {
            // A blank line gets here too and is dropped, so the current index counts accepted
            // entries, not lines.
            if (const QByteArray path = EntryPath(line); !path.isEmpty())
                session.paths.append(path);
        }
    }
    if (!header || !version)
        return std::nullopt;
    // Checked after the loop because the tags come before the entries, whose number is not known
    // until the end. The three values are taken together or not at all: with three paths, an index
    // of 3 or a missing position leaves current at -1, and the paths are still returned.
    if (current && *current >= 0 && *current < session.paths.size() && position && *position >= 0 &&
        state) {
        session.current = static_cast<int>(*current);
        session.positionMs = *position;
        session.state = *state;
    }
    return session;
}

QString DefaultPath() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/lumbra/session.m3u8");
}

bool Save(const QString& path, QByteArrayView bytes, QString& reason) {
    // The size is passed along so that the copy does not stop at a zero byte.
    return ProfileFile::Replace(path, std::string(bytes.data(), bytes.size()), reason);
}

std::optional<Session> Load(const QString& path) {
    // Not a regular file (a folder, a FIFO): reading it could block or never end.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxSessionBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte over the limit so that a file that grew after the size check is noticed
    // and refused, not cut short and parsed as if whole.
    const QByteArray bytes = file.read(kMaxSessionBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxSessionBytes)
        return std::nullopt;
    return Parse(bytes);
}

} // namespace sessionfile
