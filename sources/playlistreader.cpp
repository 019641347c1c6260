/*
 * Parses a playlist's bytes into local paths and counts the entries that cannot be one, without
 * touching the file system. Parse brings the text to UTF-8, splits it into trimmed lines, lets the
 * format pick the entry lines and classifies each one. Until then lines are views into the
 * caller's bytes or the decoded copy, so both must stay unchanged while the entries are built; the
 * resulting paths own their bytes.
 */
#include "playlistreader.h"

#include "asciitext.h"
#include "legacytext.h"

#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace playlistreader {

namespace {

std::string_view View(QByteArrayView bytes) {
    return {bytes.data(), static_cast<std::size_t>(bytes.size())};
}

QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// With "\r" as a blank, SplitLines can cut at "\n" alone and still take lines that end in "\r\n".
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsValidUtf8(QByteArrayView bytes) {
    // The decoding runs when the QString is built, so that must come before hasError. Stateless
    // makes a character cut off at the end an error instead of a wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "C:\Music\a.mp3", "C:/Music/a.mp3", "\\server\share\a.mp3".
bool IsForeignPath(std::string_view text) {
    if (text.size() >= 3 && IsLetter(text[0]) && text[1] == ':' &&
        (text[2] == '\\' || text[2] == '/'))
        return true;
    return text.starts_with("\\\\");
}

// A scheme of letters, digits, "+", "-" and "." followed by "://".
bool HasRemoteScheme(std::string_view text) {
    const std::size_t colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0 || !IsLetter(text[0]))
        return false;
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return IsLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

enum class Kind { Local, Remote, Foreign };

struct Classified {
    Kind kind;
    QByteArray path;
};

// One entry's text (a path or a URI) as a path; relative ones are put after folderPrefix (the
// playlist's folder and "/").
Classified Classify(std::string_view text, const QByteArray& folderPrefix) {
    if (text.size() >= 5 && asciitext::EqualsNoCase(text.substr(0, 5), "file:")) {
        std::string_view rest = text.substr(5);
        if (rest.starts_with("//")) {
            rest.remove_prefix(2);
            const std::size_t slash = rest.find('/');
            const std::string_view host = rest.substr(0, slash);
            if (slash == std::string_view::npos ||
                (!host.empty() && !asciitext::EqualsNoCase(host, "localhost")))
                return {Kind::Remote, {}};
            rest.remove_prefix(slash);
        }
        if (!rest.starts_with('/'))
            return {Kind::Remote, {}};
        // Only "file:" URIs are percent-decoded, byte by byte: "/a%20b.mp3" becomes "/a b.mp3". In
        // a plain path "%20" stays as it is.
        return {Kind::Local, QByteArray::fromPercentEncoding(Bytes(rest))};
    }
    if (IsForeignPath(text))
        return {Kind::Foreign, {}};
    if (HasRemoteScheme(text))
        return {Kind::Remote, {}};
    if (text.starts_with('/'))
        return {Kind::Local, Bytes(text)};
    // With the prefix "/music/", "././a.mp3" becomes "/music/a.mp3". A leading "../" is left for
    // the file system to resolve.
    while (text.starts_with("./"))
        text.remove_prefix(2);
    return {Kind::Local, folderPrefix + Bytes(text)};
}

// The playlist's lines as entry texts, before they are classified: the text as read, and the
// same line of the undecoded bytes when the text was decoded from a single-byte encoding.
struct Line {
    std::string_view text;
    std::string_view undecoded;
};

// The entries of an M3U: every line that is not blank and not a "#" line.
std::vector<Line> M3uEntries(const std::vector<Line>& lines) {
    std::vector<Line> entries;
    for (const Line& line : lines) {
        // A file whose name begins with "#" can still be listed as "./#a.mp3", since Classify
        // removes the "./" later.
        if (!line.text.empty() && !line.text.starts_with('#'))
            entries.push_back(line);
    }
    return entries;
}

// The FileN= values of a PLS, in the order of N (entries with the same N in file order). Lines of
// sections other than [playlist] are left out.
std::vector<Line> PlsEntries(const std::vector<Line>& lines) {
    struct Numbered {
        unsigned long number;
        Line line;
    };
    std::vector<Numbered> files;
    // Starts false, so entries above the first section header are taken.
    bool otherSection = false;
    for (const Line& line : lines) {
        if (line.text.starts_with('[')) {
            otherSection = !asciitext::EqualsNoCase(line.text, "[playlist]");
            continue;
        }
        const std::size_t equals = line.text.find('=');
        // An "=" at 5 or later leaves room for a number: "File1=" has it at 5, "File=" at 4.
        if (otherSection || equals == std::string_view::npos || equals < 5 ||
            !asciitext::EqualsNoCase(line.text.substr(0, 4), "file"))
            continue;
        const std::string_view digits = Trimmed(line.text.substr(4, equals - 4));
        unsigned long number = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The number must fill the whole key: "File2x=" stops at the "x" and is left out, as is a
        // number too large for unsigned long.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
            continue;
        const std::size_t valueStart = equals + 1;
        Line value{Trimmed(line.text.substr(valueStart)), {}};
        if (!line.undecoded.empty()) {
            // Shift-JIS second bytes begin at 0x40, above "=", so the first "=" of the raw line is
            // the same separator.
            const std::size_t rawEquals = line.undecoded.find('=');
            if (rawEquals != std::string_view::npos)
                value.undecoded = Trimmed(line.undecoded.substr(rawEquals + 1));
        }
        if (!value.text.empty())
            files.push_back({number, value});
    }
    // Compared as numbers, File10 comes after File2.
    std::stable_sort(files.begin(), files.end(),
                     [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
    std::vector<Line> entries;
    entries.reserve(files.size());
    for (const Numbered& file : files)
        entries.push_back(file.line);
    return entries;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // "<=" gives a last line even when it is empty: "a\nb\n" gives "a", "b" and "". Empty lines
    // are kept, so that the decoded and the raw text split into equal counts.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(Trimmed(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

} // namespace

std::optional<Format> FormatOf(QByteArrayView path) {
    const std::string_view name = View(path);
    if (asciitext::EndsWithNoCase(name, ".m3u"))
        return Format::M3u;
    if (asciitext::EndsWithNoCase(name, ".m3u8"))
        return Format::M3u8;
    if (asciitext::EndsWithNoCase(name, ".pls"))
        return Format::Pls;
    return std::nullopt;
}

int SkipCounts::Total() const {
    int total = 0;
    for (const int count : m_counts)
        total += count;
    return total;
}

QByteArray SkipCounts::Describe() const {
    // Matched to m_counts by index, so the names must stay in the order of the counts.
    static constexpr const char* kNames[kSkipKinds] = {"not MP3", "missing", "remote",
                                                       "another system's path", "playlist"};
    // Two missing and one remote read "3 (2 missing, 1 remote)"; no skips read "0".
    QByteArray text = QByteArray::number(Total());
    QByteArray reasons;
    for (int i = 0; i < kSkipKinds; ++i) {
        if (m_counts[i] == 0)
            continue;
        if (!reasons.isEmpty())
            reasons += ", ";
        reasons += QByteArray::number(m_counts[i]) + ' ' + kNames[i];
    }
    if (!reasons.isEmpty())
        text += " (" + reasons + ')';
    return text;
}

Parsed Parse(QByteArrayView bytes, const QByteArray& playlistPath) {
    // A path without a playlist ending is read as M3U.
    const Format format = FormatOf(playlistPath).value_or(Format::M3u);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // A single-byte encoding is decoded to UTF-8; the undecoded lines are kept beside it. Line
    // ends are the same bytes in both, since neither Shift-JIS nor Latin-1 uses "\n" or "\r"
    // inside a character.
    QByteArray decoded;
    if (format != Format::M3u8 && !IsValidUtf8(bytes))
        decoded = tags::DecodeSingleByteText(bytes.toByteArray()).toUtf8();
    const std::vector<std::string_view> textLines =
        SplitLines(decoded.isNull() ? View(bytes) : View(decoded));
    std::vector<std::string_view> undecodedLines;
    if (!decoded.isNull())
        undecodedLines = SplitLines(View(bytes));
    // Lines are paired by index, which holds only when both splits gave the same count. Otherwise
    // the raw lines are dropped, so that no entry gets another line's bytes.
    const bool paired = undecodedLines.size() == textLines.size();
    std::vector<Line> lines;
    lines.reserve(textLines.size());
    for (std::size_t i = 0; i < textLines.size(); ++i)
        lines.push_back({textLines[i], paired ? undecodedLines[i] : std::string_view()});

    // "/music/list.m3u" gives "/music/". Without any "/" the prefix is empty and relative entries
    // stay relative.
    const QByteArray folderPrefix = playlistPath.left(playlistPath.lastIndexOf('/') + 1);
    Parsed parsed;
    for (const Line& line : format == Format::Pls ? PlsEntries(lines) : M3uEntries(lines)) {
        Classified entry = Classify(line.text, folderPrefix);
        if (entry.kind == Kind::Remote) {
            parsed.skipped.Add(Skip::Remote);
            continue;
        }
        if (entry.kind == Kind::Foreign) {
            parsed.skipped.Add(Skip::ForeignPath);
            continue;
        }
        QByteArray undecoded;
        if (!line.undecoded.empty() && line.undecoded != line.text) {
            const Classified raw = Classify(line.undecoded, folderPrefix);
            // The second path is kept only where it could name another file; a percent-encoded
            // URI, for one, may give the same path from both texts.
            if (raw.kind == Kind::Local && raw.path != entry.path)
                undecoded = raw.path;
        }
        parsed.entries.push_back({std::move(entry.path), std::move(undecoded)});
    }
    return parsed;
}

} // namespace playlistreader
