/*
 * Records each command before anything else, then picks its result code, and lets a command whose
 * code is 0 act on a small model of one open file with a position and a length. Scripted codes are
 * looked up first, so a scripted failure neither opens, closes nor seeks. Listeners are called
 * directly by the method that changes the value, after it is stored.
 */
#include "recordingdevice.h"

#include "mcierror.h"

#include <charconv>

int RecordingDevice::SendString(std::string_view command, std::string* reply, int replyLength,
                                QObject* notifyWindow) {
    m_sent.push_back({std::string(command), notifyWindow != nullptr, reply != nullptr, replyLength,
                      notifyWindow});
    const std::string text(command);
    int code = 0;
    if (const auto exact = m_results.find(text); exact != m_results.end()) {
        code = exact->second;
    } else {
        // Each matching prefix overwrites the code, and the map is sorted, so the longest match
        // wins: "open" is visited before "open \"", whose code stands.
        for (const auto& [prefix, prefixCode] : m_prefixResults) {
            if (text.starts_with(prefix))
                code = prefixCode;
        }
    }
    if (reply != nullptr && replyLength > 0 && code == 0 && text.starts_with("capability "))
        *reply = "true";
    // A reply length of 0 counts as no reply buffer here. The call may also turn code into an
    // error.
    if (code == 0 && !AnswerPlayPosition(text, replyLength > 0 ? reply : nullptr, code)) {
        if (text.starts_with("open \""))
            m_fileOpen = true;
        else if (text == "close mp_dev")
            m_fileOpen = false;
    }
    return code;
}

bool RecordingDevice::AnswerPlayPosition(const std::string& command, std::string* reply,
                                         int& code) {
    const auto answer = [&](const std::optional<long>& value) {
        if (!m_fileOpen) {
            code = mcierror::kInvalidDeviceName;
        } else if (!value) {
            code = mcierror::kUnrecognizedKeyword;
        } else if (reply != nullptr) {
            *reply = std::to_string(*value);
        }
        // True even for a refusal: the command was recognised, and the refusal travels in code.
        return true;
    };
    if (command == "status mp_dev position")
        return answer(m_positionMs);
    if (command == "status mp_dev length")
        return answer(m_lengthMs);
    const std::string seek = "seek mp_dev to ";
    if (!command.starts_with(seek))
        return false;
    long target = 0;
    const char* end = command.data() + command.size();
    // Trailing characters are refused too: for "12x" the parse stops before x, so last differs
    // from end.
    const auto [last, error] = std::from_chars(command.data() + seek.size(), end, target);
    if (!m_fileOpen)
        code = mcierror::kInvalidDeviceName;
    else if (error != std::errc() || last != end)
        code = mcierror::kBadInteger;
    else if (m_positionMs)
        m_positionMs = target;
    return true;
}

void RecordingDevice::SetVolume(double volume) {
    m_volume = volume;
    m_volumeCalls.push_back(volume);
}

void RecordingDevice::SetVolumeListener(std::function<void(double)> listener) {
    m_volumeListener = std::move(listener);
}

// Unlike SetVolume, this leaves m_volumeCalls alone.
void RecordingDevice::MixerSets(double volume) {
    m_volume = volume;
    if (m_volumeListener)
        m_volumeListener(volume);
}

void RecordingDevice::SetLengthListener(std::function<void()> listener) {
    m_lengthListener = std::move(listener);
}

void RecordingDevice::LengthFound(long lengthMs) {
    m_lengthMs = lengthMs;
    if (m_lengthListener)
        m_lengthListener();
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
