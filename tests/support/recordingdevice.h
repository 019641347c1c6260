#pragma once

#include "mediadevice.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A media device that records every command string and answers with scripted error codes
// (0 unless told otherwise). Used where a test checks the exact strings a handler sends.
// "status mp_dev position" and "status mp_dev length" are answered in milliseconds while a file
// is open (from an accepted open of a file to "close mp_dev") and a test has given them, and
// refused otherwise; a successful "seek mp_dev to <ms>" moves the position. The
// volume is kept, each SetVolume recorded, and a change by the mixer played by MixerSets.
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
    double Volume() const override { return m_volume; }
    void SetVolume(double volume) override;
    void SetVolumeListener(std::function<void(double)> listener) override;
    void SetLengthListener(std::function<void()> listener) override;

    void SetPositionMs(long positionMs) { m_positionMs = positionMs; }
    void SetLengthMs(long lengthMs) { m_lengthMs = lengthMs; }
    std::optional<long> PositionMs() const { return m_positionMs; }
    // The volume as the mixer changes it: kept, then told to the listener.
    void MixerSets(double volume);
    // The length as a scan finds it after the first answer: kept, then told to the listener.
    void LengthFound(long lengthMs);
    const std::vector<double>& VolumeCalls() const { return m_volumeCalls; }
    bool HasVolumeListener() const { return static_cast<bool>(m_volumeListener); }

    // The code answered to exactly this command from now on.
    void SetResult(const std::string& command, int code) { m_results[command] = code; }
    // The code answered to every command that starts with prefix (exact results win).
    void SetPrefixResult(const std::string& prefix, int code) { m_prefixResults[prefix] = code; }
    void ClearResults();

    std::vector<std::string> Commands() const;
    void Clear() { m_sent.clear(); }
    const std::vector<Sent>& SentCommands() const { return m_sent; }

private:
    // The answer to a status query, or to a seek: false when this command is neither.
    bool AnswerPlayPosition(const std::string& command, std::string* reply, int& code);

    std::vector<Sent> m_sent;
    bool m_fileOpen = false;
    std::optional<long> m_positionMs;
    std::optional<long> m_lengthMs;
    double m_volume = 1.0;
    std::vector<double> m_volumeCalls;
    std::function<void()> m_lengthListener;
    std::function<void(double)> m_volumeListener;
    std::map<std::string, int> m_results;
    std::map<std::string, int> m_prefixResults;
};
