#pragma once

#include "mediadevice.h"

#include <map>
#include <string>
#include <vector>

// A media device that records every command string and answers with scripted error codes
// (0 unless told otherwise). Used where a test checks the exact strings a handler sends.
class RecordingDevice : public MediaDevice {
public:
    struct Sent {
        std::string command;
        bool withNotifyWindow;           // false for a plain send
        bool withReply = false;          // a reply buffer was passed
        int replyLength = 0;             // the reply length passed
        QObject* notifyWindow = nullptr; // the window that would receive the notice
    };

    int SendString(std::string_view command, std::string* reply, int replyLength,
                   QObject* notifyWindow) override;

    // The code answered to exactly this command from now on.
    void SetResult(const std::string& command, int code) { m_results[command] = code; }
    // The code answered to every command that starts with prefix (exact results win).
    void SetPrefixResult(const std::string& prefix, int code) { m_prefixResults[prefix] = code; }
    void ClearResults();

    std::vector<std::string> Commands() const;
    void Clear() { m_sent.clear(); }
    const std::vector<Sent>& SentCommands() const { return m_sent; }

private:
    std::vector<Sent> m_sent;
    std::map<std::string, int> m_results;
    std::map<std::string, int> m_prefixResults;
};
