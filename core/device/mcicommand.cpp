/*
 * Turns one command string into an MciParseResult, touching neither file nor device.
 * ParseMciCommand chooses a parser by the first word: open gets its arguments unsplit, because a
 * quoted path may hold blanks, while the other verbs are split into words and refused if a word is
 * empty. Verbs that take just fixed words and flags share the table kVerbs and ParseAliasCommand;
 * status and seek have parsers of their own. Parsing ends at the first error, so the order of the
 * checks decides which code the caller sees, and command may then be half filled.
 */
#include "mcicommand.h"

#include "asciitext.h"
#include "mcierror.h"

#include <array>
#include <optional>
#include <vector>

namespace {

constexpr std::string_view kDeviceType = "mpegvideo";
// An alias of 64 characters passes, one of 65 is refused.
constexpr std::size_t kMaxAliasLength = 64;
// Far beyond any file (about 31 years), and small enough to count in frames at any rate.
constexpr std::int64_t kMaxSeekMilliseconds = 1'000'000'000'000;

// The fixed words and optional flags that follow "<verb> <alias>".
struct VerbDefinition {
    std::string_view name;
    MciVerb verb;
    std::string_view required; // words that must follow the alias, blank-separated
    bool allowNotify;
    bool allowWait;
};

// Open, status and seek are absent because their arguments are more than fixed words and flags;
// ParseMciCommand handles them apart.
constexpr std::array kVerbs = {
    VerbDefinition{"close", MciVerb::Close, "", false, false},
    VerbDefinition{"stop", MciVerb::Stop, "", false, false},
    VerbDefinition{"play", MciVerb::Play, "", true, false},
    VerbDefinition{"capability", MciVerb::Capability, "can play", false, true},
};

using asciitext::EqualsNoCase;
using asciitext::Lower;

// Splits at every single blank; an empty word means a doubled, leading or trailing blank.
std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    // The last piece is pushed even when empty, so the result has at least one word: "" gives one
    // empty word, and "a  b" gives "a", "" and "b". The words are views into text and live no
    // longer than it does.
    while (true) {
        const std::size_t blank = text.find(' ', start);
        if (blank == std::string_view::npos) {
            words.push_back(text.substr(start));
            return words;
        }
        words.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
}

bool HasEmptyWord(const std::vector<std::string_view>& words) {
    for (std::string_view word : words) {
        if (word.empty())
            return true;
    }
    return false;
}

// An alias is printable ASCII without blanks or quotes.
std::optional<std::string> NormalizeAlias(std::string_view word) {
    if (word.empty() || word.size() > kMaxAliasLength)
        return std::nullopt;
    std::string alias;
    for (char c : word) {
        // Bytes from 0x80 up are refused whichever way the platform signs char: as negative values
        // they fall under the first test, as positive ones under the second.
        if (c <= ' ' || c > '~' || c == '"')
            return std::nullopt;
        alias.push_back(Lower(c));
    }
    return alias;
}

// The path is a copy because doubled quotes shrink while it is read; rest is a view into the text
// given to SplitPath. Both count only while error is 0.
struct PathSplit {
    int error = 0;
    std::string path;
    std::string_view rest; // what follows the path, starting with its blank
};

// Reads the path at the start of text: "quoted" with "" for a quote, or bare up to a blank.
PathSplit SplitPath(std::string_view text) {
    PathSplit split;
    if (text.empty() || text.front() != '"') {
        // Without a blank, find gives npos, which min turns into the text's size: the whole text
        // is the path and rest is empty.
        const std::size_t end = std::min(text.find(' '), text.size());
        split.path = std::string(text.substr(0, end));
        if (split.path.find('"') != std::string::npos)
            split.error = mcierror::kUnrecognizedKeyword;
        split.rest = text.substr(end);
        return split;
    }
    std::size_t i = 1;
    while (true) {
        if (i >= text.size()) {
            split.error = mcierror::kUnrecognizedKeyword; // no closing quote
            return split;
        }
        if (text[i] == '"') {
            // A doubled quote is tested before a closing one. With "a""b" type, the pair in the
            // middle adds one quote and is skipped whole, the path becomes a"b, and rest starts at
            // the blank before type.
            if (i + 1 < text.size() && text[i + 1] == '"') {
                split.path.push_back('"');
                i += 2;
                continue;
            }
            split.rest = text.substr(i + 1);
            // ParseOpen drops the first character of rest unseen, so it has to be a blank or rest
            // has to be empty.
            if (!split.rest.empty() && split.rest.front() != ' ')
                split.error = mcierror::kUnrecognizedKeyword; // text glued to the closing quote
            return split;
        }
        split.path.push_back(text[i]);
        ++i;
    }
}

// Checks "type MPEGVideo alias <alias>" and stores the alias.
int ParseOpenTail(std::string_view tail, MciCommand& command) {
    const std::vector<std::string_view> words = SplitWords(tail);
    if (HasEmptyWord(words))
        return mcierror::kUnrecognizedKeyword;
    // The size test comes first, since it guards the indexing of words 0 to 3 here and below.
    if (words.size() < 4 || !EqualsNoCase(words[0], "type") || !EqualsNoCase(words[2], "alias"))
        return mcierror::kUnrecognizedKeyword;
    // Tested before surplus words, so an unknown device type gets its own code even when more text
    // follows the alias.
    if (!EqualsNoCase(words[1], kDeviceType))
        return mcierror::kInvalidDeviceName;
    if (words.size() > 4)
        return mcierror::kUnrecognizedKeyword;
    std::optional<std::string> alias = NormalizeAlias(words[3]);
    if (!alias)
        return mcierror::kUnrecognizedKeyword;
    command.alias = std::move(*alias);
    return mcierror::kNone;
}

MciParseResult ParseOpen(std::string_view arguments) {
    MciParseResult result;
    result.command.verb = MciVerb::Open;
    PathSplit split = SplitPath(arguments);
    if (split.error != 0) {
        result.error = split.error;
        return result;
    }
    if (split.rest.empty()) {
        result.error = mcierror::kUnrecognizedKeyword; // no type and alias
        return result;
    }
    const int tailError = ParseOpenTail(split.rest.substr(1), result.command);
    // Reached with open "" type MPEGVideo alias x, and also with two blanks after open, where the
    // bare path ends before its first character.
    if (tailError == 0 && split.path.empty()) {
        result.error = mcierror::kMissingParameter;
        return result;
    }
    if (tailError != 0) {
        // "open type MPEGVideo alias x": the path is missing, not a file named "type".
        MciCommand probe;
        // Here SplitPath took "type" as the path and left three words, too few for a tail. Parsing
        // the whole arguments as a tail then succeeds, which shows that the path is what is
        // missing. The probe command is thrown away, so its alias does not reach the result.
        const bool isProbe = ParseOpenTail(arguments, probe) == 0;
        result.error = isProbe ? mcierror::kMissingParameter : tailError;
        return result;
    }
    result.command.path = std::move(split.path);
    return result;
}

// Reads the alias of "<verb> <alias> ..." and checks that at least more words follow it; false
// when result holds the error.
bool TakeAlias(const std::vector<std::string_view>& words, MciParseResult& result,
               std::size_t more = 0) {
    if (words.size() < 2) {
        result.error = mcierror::kMissingDeviceName;
        return false;
    }
    std::optional<std::string> alias = NormalizeAlias(words[1]);
    if (!alias) {
        result.error = mcierror::kUnrecognizedKeyword;
        return false;
    }
    result.command.alias = std::move(*alias);
    // The alias is judged before the count, so a bad alias with nothing after it is reported as
    // the bad alias. With more = 1, a true result means that words[2] exists.
    if (words.size() < 2 + more) {
        result.error = mcierror::kMissingParameter;
        return false;
    }
    return true;
}

MciParseResult ParseAliasCommand(const VerbDefinition& definition,
                                 const std::vector<std::string_view>& words) {
    MciParseResult result;
    result.command.verb = definition.verb;
    if (!TakeAlias(words, result))
        return result;

    std::size_t next = 2;
    bool waitSeen = false; // accepted once, and changes nothing
    // Splitting an empty string yields one empty word, which would make "close x" fail for a
    // missing parameter; hence the test.
    if (!definition.required.empty()) {
        for (std::string_view word : SplitWords(definition.required)) {
            if (next >= words.size()) {
                result.error = mcierror::kMissingParameter;
                return result;
            }
            // "capability x can" ends in kMissingParameter, "capability x can record" in
            // kUnsupportedFunction: a word that is absent and a word that differs are told apart.
            if (!EqualsNoCase(words[next], word)) {
                result.error = mcierror::kUnsupportedFunction;
                return result;
            }
            ++next;
        }
    }
    // Each flag is taken once. In "play x notify notify" the second one finds notify already set,
    // falls through to the last branch and is refused.
    for (; next < words.size(); ++next) {
        if (definition.allowNotify && !result.command.notify &&
            EqualsNoCase(words[next], "notify")) {
            result.command.notify = true;
        } else if (definition.allowWait && !waitSeen && EqualsNoCase(words[next], "wait")) {
            waitSeen = true;
        } else {
            result.error = mcierror::kUnrecognizedKeyword;
            return result;
        }
    }
    return result;
}

// Accepts an optional "wait" as the last word, from next on.
void TakeWait(const std::vector<std::string_view>& words, std::size_t next,
              MciParseResult& result) {
    if (next < words.size() && EqualsNoCase(words[next], "wait"))
        ++next;
    if (next < words.size())
        result.error = mcierror::kUnrecognizedKeyword;
}

struct StatusItemName {
    std::string_view name;
    MciStatusItem item;
};

constexpr std::array kStatusItems = {
    StatusItemName{"position", MciStatusItem::Position},
    StatusItemName{"length", MciStatusItem::Length},
};

// status <alias> position|length [wait]
MciParseResult ParseStatus(const std::vector<std::string_view>& words) {
    MciParseResult result;
    result.command.verb = MciVerb::Status;
    if (!TakeAlias(words, result, 1))
        return result;
    for (const StatusItemName& item : kStatusItems) {
        if (EqualsNoCase(words[2], item.name))
            result.command.item = item.item;
    }
    // None doubles as "no name matched", so an entry in kStatusItems must not map to it.
    if (result.command.item == MciStatusItem::None) {
        result.error = mcierror::kUnsupportedFunction;
        return result;
    }
    TakeWait(words, 3, result);
    return result;
}

// Decimal digits only, no sign, at most kMaxSeekMilliseconds.
std::optional<std::int64_t> ParseMilliseconds(std::string_view word) {
    // An empty word would come out as 0; ParseMciCommand has refused empty words before this is
    // reached. Leading zeros are harmless: "007" is 7.
    std::int64_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so value is at most ten times the limit plus 9 when it is
        // refused, and a long row of digits cannot overflow the 64 bits.
        if (value > kMaxSeekMilliseconds)
            return std::nullopt;
    }
    return value;
}

// seek <alias> to <milliseconds> [wait]
MciParseResult ParseSeek(const std::vector<std::string_view>& words) {
    MciParseResult result;
    result.command.verb = MciVerb::Seek;
    if (!TakeAlias(words, result, 1))
        return result;
    // The keyword is checked before the number is missed: "seek x 500" is an unrecognized keyword,
    // "seek x to" a missing parameter.
    if (!EqualsNoCase(words[2], "to")) {
        result.error = mcierror::kUnrecognizedKeyword;
        return result;
    }
    if (words.size() < 4) {
        result.error = mcierror::kMissingParameter;
        return result;
    }
    const std::optional<std::int64_t> milliseconds = ParseMilliseconds(words[3]);
    if (!milliseconds) {
        result.error = mcierror::kBadInteger;
        return result;
    }
    result.command.milliseconds = *milliseconds;
    TakeWait(words, 4, result);
    return result;
}

} // namespace

MciParseResult ParseMciCommand(std::string_view text) {
    MciParseResult result;
    if (text.empty()) {
        result.error = mcierror::kMissingCommandString;
        return result;
    }
    // A zero byte would end the path early wherever it is handed on as a C string, so that another
    // file could be opened than the one named.
    if (text.find('\0') != std::string_view::npos) {
        result.error = mcierror::kUnrecognizedKeyword;
        return result;
    }
    const std::size_t verbEnd = std::min(text.find(' '), text.size());
    const std::string_view verb = text.substr(0, verbEnd);
    if (EqualsNoCase(verb, "open")) {
        // True just for "open" alone. "open " with its blank goes on with empty arguments, and
        // ParseOpen answers kUnrecognizedKeyword.
        if (verbEnd + 1 > text.size()) {
            result.error = mcierror::kMissingParameter;
            return result;
        }
        return ParseOpen(text.substr(verbEnd + 1));
    }
    for (const VerbDefinition& definition : kVerbs) {
        if (!EqualsNoCase(verb, definition.name))
            continue;
        const std::vector<std::string_view> words = SplitWords(text);
        if (HasEmptyWord(words)) {
            result.error = mcierror::kUnrecognizedKeyword;
            return result;
        }
        return ParseAliasCommand(definition, words);
    }
    const bool status = EqualsNoCase(verb, "status");
    if (status || EqualsNoCase(verb, "seek")) {
        const std::vector<std::string_view> words = SplitWords(text);
        if (HasEmptyWord(words)) {
            result.error = mcierror::kUnrecognizedKeyword;
            return result;
        }
        return status ? ParseStatus(words) : ParseSeek(words);
    }
    // A leading blank ends here too: the verb is then empty and matches nothing.
    result.error = mcierror::kUnrecognizedCommand;
    return result;
}

// Empty is unambiguous as the failure value, because NormalizeAlias refuses an empty alias.
std::string NormalizeMciAlias(std::string_view alias) {
    return NormalizeAlias(alias).value_or(std::string());
}
