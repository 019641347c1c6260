/*
 * Forwards each command to the wrapped device first and records it afterwards, so the open flag,
 * the play count and the kept lines all rest on the result the device gave.
 */
#include "soakdevicelog_support.h"

namespace {
constexpr std::size_t kKept = 12;

// The path of an open command as the bar writes it: open "<path>" type MPEGVideo alias mp_dev,
// with each quote inside the path written twice.
QByteArray OpenedPathOf(std::string_view command) {
    constexpr std::string_view kPrefix = "open \"";
    constexpr std::string_view kSuffix = "\" type MPEGVideo alias mp_dev";
    if (!command.starts_with(kPrefix) || !command.ends_with(kSuffix))
        return {};
    const std::string_view quoted =
        command.substr(kPrefix.size(), command.size() - kPrefix.size() - kSuffix.size());
    QByteArray path;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        path += quoted[i];
        // Skips the second quote of a doubled pair: a""b in the command becomes a"b in the path.
        if (quoted[i] == '"' && i + 1 < quoted.size() && quoted[i + 1] == '"')
            ++i;
    }
    return path;
}
} // namespace

int SoakDeviceLog::SendString(std::string_view command, std::string* reply, int replyLength,
                              QObject* notifyWindow) {
    const int result = m_device.SendString(command, reply, replyLength, notifyWindow);
    if (command.starts_with("open ")) {
        // Set before the callback, which runs for refused opens too and can already ask
        // LastOpenFailed().
        m_lastOpenFailed = result != 0;
        m_onOpen(OpenedPathOf(command));
    } else if (command.starts_with("play ") && result == 0)
        ++m_playsStarted;
    // Dropping the oldest line before adding keeps at most 12: the thirteenth command pushes out
    // the first.
    if (m_recent.size() == kKept)
        m_recent.erase(m_recent.begin());
    m_recent.push_back(std::string(command) + " -> " + std::to_string(result));
    return result;
}

std::string SoakDeviceLog::Recent() const {
    std::string text;
    for (const std::string& line : m_recent)
        text += "    " + line + "\n";
    return text;
}
