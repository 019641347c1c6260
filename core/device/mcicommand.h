#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The command language of the media device, parsed once into a struct.
//
//   open <path> type MPEGVideo alias <alias>    path bare (no blank, no quote) or "quoted",
//                                               a quote inside a quoted path written ""
//   close <alias>
//   stop <alias>
//   play <alias> [notify]
//   capability <alias> can play [wait]
//   status <alias> position|length [wait]      answered in milliseconds
//   seek <alias> to <milliseconds> [wait]       a decimal number without sign
//
// Words are separated by exactly one blank; keywords, the device type and the alias compare
// without regard to ASCII case (the alias is kept in lower case). Anything else is refused.
// "wait" is accepted and changes nothing: every command answers once it is done.

enum class MciVerb { Open, Close, Stop, Play, Capability, Status, Seek };

enum class MciStatusItem { None, Position, Length };

struct MciCommand {
    MciVerb verb = MciVerb::Close;
    std::string alias; // lower case
    std::string path;  // open only: the file's bytes, unquoted
    bool notify = false;
    MciStatusItem item = MciStatusItem::None; // status only
    std::int64_t milliseconds = 0;            // seek only: where to

    bool operator==(const MciCommand&) const = default;
};

struct MciParseResult {
    int error = 0; // an mcierror code; 0 when command holds the parsed command
    MciCommand command;
};

[[nodiscard]] MciParseResult ParseMciCommand(std::string_view text);

// The alias as commands compare it (lower case), or empty when it is not a valid alias.
[[nodiscard]] std::string NormalizeMciAlias(std::string_view alias);
