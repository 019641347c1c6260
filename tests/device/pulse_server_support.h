#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A real PulseAudio server of the test's own, in its own runtime folder, whose default sink
// writes what it renders (44.1 kHz, stereo, signed 16-bit) into a FIFO at the pace of the clock.
// What reaches the FIFO is exactly what the server rendered: a null sink's monitor would miss
// frames whenever the server rewinds. While it lives, PULSE_SERVER names it and LUMBRA_AUDIO
// asks for the output on it; both are restored afterwards.
class PulseServer {
public:
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Starts the server and waits until it answers; false (with the reason) when it cannot.
    bool Start(std::string* error);
    // Loads the pipe sink again after it was unloaded; false when the server refuses.
    bool LoadPipeSink();
    // SIGKILL, and waits for the process to end.
    void Kill();
    // SIGTERM, and waits for the process to end: the server quits cleanly, as it does when the
    // desktop restarts it.
    void Quit();
    // SIGSTOP and SIGCONT: a server that stops answering, and answers again.
    void Freeze();
    void Thaw();

    // What the sink rendered so far, channels interleaved.
    std::vector<std::int16_t> Recorded() const;
    std::int64_t RecordedFrames() const;
    // What was heard so far: the rendered frames that are not silence, channels interleaved.
    std::vector<std::int16_t> Heard() const;
    std::int64_t HeardFrames() const;
    // Runs the event loop until the sink has rendered frames more than it has now; false when
    // it has not within WaitUntil's bound.
    bool WaitForRendered(std::int64_t frames) const;

    // Runs pactl against this server; its standard output, empty when it failed.
    QString Pactl(const QStringList& arguments) const;

private:
    void End(int signal);
    void ReadFifo();

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_oldServer;
    QByteArray m_oldAudio;
    bool m_hadServer;
    bool m_hadAudio;
    int m_fifo = -1;
    std::atomic<bool> m_quit{false};
    mutable std::mutex m_mutex;
    std::vector<std::int16_t> m_recorded; // guarded by m_mutex
    std::thread m_reader;
};

// The reference: the whole fixture as libmpg123 decodes it, channels interleaved.
std::vector<std::int16_t> DecodeFixture(const std::string& name);

// The frames that are not exactly zero, in order: what was heard, without any silence.
std::vector<std::int16_t> WithoutSilence(const std::vector<std::int16_t>& samples, int channels);

// From sink-input listings of pactl: the value of a property ("media.name") or of the volume of
// the first stream with that property, or empty.
QString SinkInputProperty(const QString& listing, const QString& property);
// The first stream's volume in percent, -1 when none is listed.
int SinkInputVolumePercent(const QString& listing);
// The first stream's index, -1 when none is listed.
int SinkInputIndex(const QString& listing);
