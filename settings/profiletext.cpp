#include "profiletext.h"

#include "asciitext.h"

#include <optional>
#include <string_view>

// The one set of line rules, for reads and writes alike: a line whose first non-blank character
// is ';' or '#' is a comment, '[' up to the first ']' names a section, otherwise the text before
// the first '=' is a key; anything else is kept and ignored. "\r\n", "\n" and a lone "\r" end a
// line; a UTF-8 BOM before the first line is not part of it.

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kDefaultLineEnd = "\n";

struct Line {
    std::string body;
    std::string end; // "" only for a last line without a line end
};

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name; // section or key name, without the blanks around it
    size_t valueStart = 0; // key lines: where the value (after "=" and blanks) begins
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

using asciitext::EqualsNoCase;

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t pos = text.find_first_of("\r\n", start);
        if (pos == std::string_view::npos) {
            lines.push_back({std::string(text.substr(start)), {}});
            break;
        }
        const bool crlf = text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n';
        const size_t endLength = crlf ? 2 : 1;
        lines.push_back({std::string(text.substr(start, pos - start)),
                         std::string(text.substr(pos, endLength))});
        start = pos + endLength;
    }
    return lines;
}

ParsedLine Classify(std::string_view body) {
    size_t first = 0;
    while (first < body.size() && IsBlank(body[first]))
        ++first;
    if (first == body.size() || body[first] == ';' || body[first] == '#')
        return {};
    if (body[first] == '[') {
        const size_t close = body.find(']', first + 1);
        if (close == std::string_view::npos)
            return {};
        return {LineKind::Section, Trim(body.substr(first + 1, close - first - 1)), 0};
    }
    const size_t equals = body.find('=', first);
    if (equals == std::string_view::npos)
        return {};
    const std::string_view key = Trim(body.substr(first, equals - first));
    if (key.empty())
        return {};
    size_t valueStart = equals + 1;
    while (valueStart < body.size() && IsBlank(body[valueStart]))
        ++valueStart;
    return {LineKind::Key, key, valueStart};
}

void EndLastLine(std::vector<Line>& lines, const std::string& lineEnd) {
    if (!lines.empty() && lines.back().end.empty())
        lines.back().end = lineEnd;
}

// Where a key's line is, or where a new one goes.
struct KeyPlace {
    std::optional<size_t> line;        // the key's first line in any occurrence of the section
    std::optional<size_t> insertAfter; // last entry line of the section's first occurrence
    size_t valueStart = 0;             // on the key's line
};

KeyPlace FindKey(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    KeyPlace place;
    bool inSection = false;
    bool firstOccurrenceOver = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = Classify(lines[i].body);
        if (parsed.kind == LineKind::Section) {
            const bool wasInSection = inSection;
            inSection = EqualsNoCase(parsed.name, section);
            if (inSection && !place.insertAfter)
                place.insertAfter = i;
            else if (wasInSection && !inSection)
                firstOccurrenceOver = true;
        } else if (parsed.kind == LineKind::Key && inSection) {
            if (EqualsNoCase(parsed.name, key)) {
                place.line = i;
                place.valueStart = parsed.valueStart;
                return place;
            }
            if (!firstOccurrenceOver)
                place.insertAfter = i;
        }
    }
    return place;
}

void ApplyWrite(std::vector<Line>& lines, const ProfileWrite& write, const std::string& lineEnd) {
    const KeyPlace place = FindKey(lines, write.section, write.key);
    if (place.line) {
        std::string& body = lines[*place.line].body;
        body.resize(place.valueStart);
        body += write.value;
        return;
    }

    Line entry{write.key + '=' + write.value, lineEnd};
    if (place.insertAfter) {
        if (lines[*place.insertAfter].end.empty())
            lines[*place.insertAfter].end = lineEnd;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*place.insertAfter + 1),
                     std::move(entry));
        return;
    }
    EndLastLine(lines, lineEnd);
    if (!lines.empty() && !Trim(lines.back().body).empty())
        lines.push_back({{}, lineEnd});
    lines.push_back({'[' + write.section + ']', lineEnd});
    lines.push_back(std::move(entry));
}

std::string_view WithoutBom(std::string_view text) {
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    return text;
}

} // namespace

std::optional<std::string> ReadProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key) {
    const std::vector<Line> lines = SplitLines(WithoutBom(text));
    const KeyPlace place = FindKey(lines, section, key);
    if (!place.line)
        return std::nullopt;
    return std::string(Trim(std::string_view(lines[*place.line].body).substr(place.valueStart)));
}

std::string ApplyProfileWrites(const std::string& text, const std::vector<ProfileWrite>& writes) {
    const std::string_view body = WithoutBom(text);
    const bool hasBom = body.size() != text.size();

    std::vector<Line> lines = SplitLines(body);
    std::string lineEnd(kDefaultLineEnd);
    for (const Line& line : lines) {
        if (!line.end.empty()) {
            lineEnd = line.end;
            break;
        }
    }

    for (const ProfileWrite& write : writes)
        ApplyWrite(lines, write, lineEnd);

    std::string result(hasBom ? kUtf8Bom : std::string_view{});
    for (const Line& line : lines) {
        result += line.body;
        result += line.end;
    }
    return result;
}
