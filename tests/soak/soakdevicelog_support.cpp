/*
 * Forwards each command to the device first, then updates from its result the marks and short
 * history the soak checks read.
 */
#include "soakdevicelog_support.h"

namespace {
constexpr std::size_t kKept = 12;
} // namespace

int SoakDeviceLog::SendString(std::string_view command, std::string* reply, int replyLength,
                              QObject* notifyWindow) {
    const int result = m_device.SendString(command, reply, replyLength, notifyWindow);
    if (command.starts_with("open ")) {
        // Set before the callback runs, so LastOpenFailed() already answers for this open there.
        m_lastOpenFailed = result != 0;
        m_onOpen();
    } else if (command.starts_with("play ") && result == 0)
        ++m_playsStarted;
    // At twelve entries the oldest goes before the new one comes.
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
