#include "recordingdevice.h"

int RecordingDevice::SendString(std::string_view command, std::string* reply, int replyLength,
                                QObject* notifyWindow) {
    m_sent.push_back({std::string(command), notifyWindow != nullptr, reply != nullptr, replyLength,
                      notifyWindow});
    const std::string text(command);
    int code = 0;
    if (const auto exact = m_results.find(text); exact != m_results.end()) {
        code = exact->second;
    } else {
        for (const auto& [prefix, prefixCode] : m_prefixResults) {
            if (text.starts_with(prefix))
                code = prefixCode;
        }
    }
    if (reply != nullptr && replyLength > 0 && code == 0 && text.starts_with("capability "))
        *reply = "true";
    return code;
}

void RecordingDevice::ClearResults() {
    m_results.clear();
    m_prefixResults.clear();
}

std::vector<std::string> RecordingDevice::Commands() const {
    std::vector<std::string> commands;
    commands.reserve(m_sent.size());
    for (const auto& sent : m_sent)
        commands.push_back(sent.command);
    return commands;
}
