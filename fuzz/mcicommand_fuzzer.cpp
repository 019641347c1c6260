// The media device's command parser on any bytes. Besides not crashing, a command it accepts must
// come out the same when written back in its plain form and parsed again, and any path put in
// quotes the way the player quotes it must be read back byte for byte.
#include "fuzzcheck.h"
#include "mcicommand.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The path in quotes, a quote inside it written twice.
std::string Quoted(std::string_view path) {
    std::string text = "\"";
    for (const char c : path) {
        text += c;
        if (c == '"')
            text += '"';
    }
    return text + '"';
}

std::string Written(const MciCommand& command) {
    switch (command.verb) {
    case MciVerb::Open:
        return "open " + Quoted(command.path) + " type MPEGVideo alias " + command.alias;
    case MciVerb::Close:
        return "close " + command.alias;
    case MciVerb::Stop:
        return "stop " + command.alias;
    case MciVerb::Play:
        return "play " + command.alias + (command.notify ? " notify" : "");
    case MciVerb::Capability:
        return "capability " + command.alias + " can play";
    case MciVerb::Status:
        return "status " + command.alias +
               (command.item == MciStatusItem::Length ? " length" : " position");
    case MciVerb::Seek:
        return "seek " + command.alias + " to " + std::to_string(command.milliseconds);
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const MciParseResult parsed = ParseMciCommand(text);
    if (parsed.error == 0) {
        Check(parsed.command.alias == NormalizeMciAlias(parsed.command.alias),
              "an accepted alias is in its normal form");
        const MciParseResult again = ParseMciCommand(Written(parsed.command));
        Check(again.error == 0, "an accepted command, written back, is accepted");
        Check(again.command == parsed.command, "an accepted command, written back, reads the same");
    }

    // The same bytes as the path of an open command.
    if (!text.empty() && text.find('\0') == std::string_view::npos) {
        const MciParseResult open =
            ParseMciCommand("open " + Quoted(text) + " type MPEGVideo alias mp_dev");
        Check(open.error == 0, "an open of any quoted path is accepted");
        Check(open.command.verb == MciVerb::Open, "an open is an open");
        Check(open.command.path == text, "a quoted path reads back byte for byte");
        Check(open.command.alias == "mp_dev", "the alias after a quoted path is read");
    }
    return 0;
}
