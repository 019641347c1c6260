/*
 * Runs a private PulseAudio server for the tests and records what it plays, so that the sound
 * coming out can be compared with the decoded file. Start makes a FIFO and a reader thread once,
 * launches a server whose sink writes to that FIFO, and points this process's environment at it;
 * after Kill or Quit it can bring up a new server that adds to the same recording. The reader
 * appends samples under a mutex, which the counting and waiting methods also take. The free
 * functions decode fixtures, strip silence and pick values out of pactl listings.
 */
#include "pulse_server_support.h"

#include "device_test_support.h"
#include "mp3decoder.h"

#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
// The server and pactl are started from a process that already has threads; the child only
// calls exec, which ThreadSanitizer otherwise refuses.
extern "C" const char* __tsan_default_options() {
    return "die_after_fork=0";
}
#endif

namespace {

// qgetenv gives an empty array for an unset variable as well as for an empty one, so the flag
// decides between setting it back and removing it.
void Restore(const char* name, bool had, const QByteArray& old) {
    if (had)
        qputenv(name, old);
    else
        qunsetenv(name);
}

// LoadPipeSink splits this text at spaces, so the FIFO's path must have none. ReadFifo and the
// frame counts rely on the 16-bit samples and two channels chosen here.
QString PipeSinkArguments(const QString& fifo) {
    return QStringLiteral("module-pipe-sink sink_name=pipesink file=%1 format=s16le rate=44100 "
                          "channels=2 use_system_clock_for_timing=yes")
        .arg(fifo);
}

} // namespace

PulseServer::PulseServer()
    : m_oldServer(qgetenv("PULSE_SERVER")), m_oldAudio(qgetenv("LUMBRA_AUDIO")),
      m_hadServer(qEnvironmentVariableIsSet("PULSE_SERVER")),
      m_hadAudio(qEnvironmentVariableIsSet("LUMBRA_AUDIO")) {}

PulseServer::~PulseServer() {
    Thaw();
    Kill();
    // The reader polls m_fifo, so it is joined before the descriptor is closed; an idle poll
    // returns after 20 ms, and then m_quit is seen.
    m_quit = true;
    if (m_reader.joinable())
        m_reader.join();
    if (m_fifo >= 0)
        ::close(m_fifo);
    Restore("PULSE_SERVER", m_hadServer, m_oldServer);
    Restore("LUMBRA_AUDIO", m_hadAudio, m_oldAudio);
}

bool PulseServer::Start(std::string* error) {
    if (!m_dir.isValid()) {
        *error = "no temporary folder";
        return false;
    }
    const QString fifo = m_dir.filePath(QStringLiteral("sink.fifo"));
    const QString socket = m_dir.filePath(QStringLiteral("pulse.sock"));
    if (m_fifo < 0) {
        if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0) {
            *error = "cannot make the FIFO";
            return false;
        }
        // Read and write: the FIFO stays open however often the server goes away.
        m_fifo = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_fifo < 0) {
            *error = "cannot open the FIFO";
            return false;
        }
        m_reader = std::thread([this] { ReadFifo(); });
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("home"));
    QDir(m_dir.path()).mkpath(QStringLiteral("xdg"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("xdg")));
    // An earlier Start has put the server's address into this process's environment, and the new
    // server would inherit it.
    environment.remove(QStringLiteral("PULSE_SERVER"));
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    m_process->setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")),
                                     QIODevice::Append);
    m_process->setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")),
                                    QIODevice::Append);
    m_process->start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--system=no"),
         QStringLiteral("--disallow-exit=yes"), QStringLiteral("--use-pid-file=no"),
         QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
         QStringLiteral("-L"), PipeSinkArguments(fifo), QStringLiteral("-L"),
         QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket)});
    if (!m_process->waitForStarted(10000)) {
        *error = "pulseaudio does not start";
        return false;
    }
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket));
    qputenv("LUMBRA_AUDIO", "pulse");
    // A started process need not have its socket ready, so Start asks until pactl answers. The
    // variables are set first because pactl inherits them.
    if (!WaitUntil([this] { return !Pactl({QStringLiteral("info")}).isEmpty(); })) {
        *error = "pulseaudio does not answer";
        return false;
    }
    return true;
}

bool PulseServer::LoadPipeSink() {
    QStringList arguments =
        PipeSinkArguments(m_dir.filePath(QStringLiteral("sink.fifo"))).split(QLatin1Char(' '));
    arguments.prepend(QStringLiteral("load-module"));
    return !Pactl(arguments).isEmpty();
}

void PulseServer::Kill() {
    End(SIGKILL);
}

// A frozen server keeps SIGTERM pending until it is continued, so Thaw has to come first;
// otherwise End waits its full 10 seconds.
void PulseServer::Quit() {
    End(SIGTERM);
}

void PulseServer::End(int signal) {
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(m_process->processId()), signal);
    m_process->waitForFinished(10000);
    m_process.reset();
}

void PulseServer::Freeze() {
    if (m_process && m_process->state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(m_process->processId()), SIGSTOP);
}

void PulseServer::Thaw() {
    if (m_process && m_process->state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(m_process->processId()), SIGCONT);
}

void PulseServer::ReadFifo() {
    std::vector<char> buffer(65536);
    std::vector<char> carry; // an odd byte left over between reads
    while (!m_quit) {
        pollfd ready{m_fifo, POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0)
            continue;
        const ssize_t got = ::read(m_fifo, buffer.data(), buffer.size());
        if (got <= 0)
            continue;
        // A read may end inside a sample. With 5 bytes, 2 samples are stored and 1 byte is
        // carried; 3 more bytes then make another 2 samples.
        carry.insert(carry.end(), buffer.begin(), buffer.begin() + got);
        const std::size_t whole = carry.size() / sizeof(std::int16_t);
        std::lock_guard guard(m_mutex);
        const std::size_t at = m_recorded.size();
        m_recorded.resize(at + whole);
        std::memcpy(m_recorded.data() + at, carry.data(), whole * sizeof(std::int16_t));
        carry.erase(carry.begin(), carry.begin() + static_cast<std::ptrdiff_t>(whole * 2));
    }
}

std::vector<std::int16_t> PulseServer::Recorded() const {
    std::lock_guard guard(m_mutex);
    return m_recorded;
}

std::int64_t PulseServer::RecordedFrames() const {
    std::lock_guard guard(m_mutex);
    return static_cast<std::int64_t>(m_recorded.size() / 2);
}

// Drops silent frames inside the sound too, so decoded samples must go through WithoutSilence
// before they are compared with this.
std::vector<std::int16_t> PulseServer::Heard() const {
    return WithoutSilence(Recorded(), 2);
}

std::int64_t PulseServer::HeardFrames() const {
    return static_cast<std::int64_t>(Heard().size() / 2);
}

// Counts silent frames too, from the moment of the call: with 1000 recorded and 4410 asked for, it
// waits for 5410, which is 100 ms more at 44100 Hz.
bool PulseServer::WaitForRendered(std::int64_t frames) const {
    const std::int64_t from = RecordedFrames();
    return WaitUntil([&] { return RecordedFrames() >= from + frames; });
}

// Blocks for up to 10 seconds and gives an empty string on failure, but also for a command that
// succeeds without output. The list must not be empty, as a failure reads its first entry.
QString PulseServer::Pactl(const QStringList& arguments) const {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), arguments);
    if (!pactl.waitForFinished(10000) || pactl.exitStatus() != QProcess::NormalExit ||
        pactl.exitCode() != 0) {
        if (arguments.first() != QStringLiteral("info")) // asked until the server answers
            qWarning("pactl %s: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                     pactl.readAllStandardError().constData());
        pactl.kill();
        pactl.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(pactl.readAllStandardOutput());
}

std::vector<std::int16_t> DecodeFixture(const std::string& name) {
    Mp3Decoder decoder;
    std::string error;
    std::vector<std::int16_t> all;
    if (decoder.Open(FixturePath(name), &error) != 0)
        return all;
    std::vector<std::int16_t> chunk(4608 * static_cast<std::size_t>(decoder.Channels()));
    while (true) {
        const Mp3Decoder::ReadResult read = decoder.Read(chunk.data(), 4608);
        if (read.status != Mp3Decoder::ReadStatus::Data)
            break;
        all.insert(all.end(), chunk.begin(),
                   chunk.begin() + static_cast<std::ptrdiff_t>(read.frames * decoder.Channels()));
    }
    return all;
}

// A frame goes only if all its channels are 0: stereo 0 0 5 0 0 0 becomes 5 0. An incomplete last
// frame is dropped, and channels must be at least 1, or the loop would not advance.
std::vector<std::int16_t> WithoutSilence(const std::vector<std::int16_t>& samples, int channels) {
    std::vector<std::int16_t> heard;
    const auto step = static_cast<std::size_t>(channels);
    for (std::size_t at = 0; at + step <= samples.size(); at += step) {
        bool zero = true;
        for (std::size_t c = 0; c < step; ++c)
            zero = zero && samples[at + c] == 0;
        if (!zero)
            heard.insert(heard.end(), samples.begin() + static_cast<std::ptrdiff_t>(at),
                         samples.begin() + static_cast<std::ptrdiff_t>(at + step));
    }
    return heard;
}

// Takes the first matching line, and gives an empty string both for a missing property and for an
// empty value. The name is escaped because a dot would otherwise match any character.
QString SinkInputProperty(const QString& listing, const QString& property) {
    const QRegularExpression line(
        QStringLiteral("^\\s*%1 = \"(.*)\"$").arg(QRegularExpression::escape(property)),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(listing);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Takes the first channel of the first volume line: "Volume: front-left: 32768 / 50%" gives 50.
// Without a match the result is -1.
int SinkInputVolumePercent(const QString& listing) {
    const QRegularExpression line(QStringLiteral("^\\s*Volume: \\S+: \\d+ /\\s*(\\d+)%"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(listing);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The pattern must fit a whole line: "Sink Input #7" gives 7, and a listing without inputs gives
// -1.
int SinkInputIndex(const QString& listing) {
    const QRegularExpression line(QStringLiteral("^Sink Input #(\\d+)$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(listing);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
