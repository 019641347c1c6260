#include "playbacksession.h"

#include "devicelog.h"
#include "mcierror.h"

#include <algorithm>

namespace {

constexpr std::size_t kChunkFrames = 4608; // four MPEG-1 layer III frames
constexpr int kAheadDivisor = 4;           // keep a quarter second queued
constexpr std::chrono::milliseconds kMinimumPump{10};

} // namespace

int PlaybackSession::Open(const std::string& path) {
    std::string reason;
    const int error = m_decoder.Open(path, &reason);
    if (error != 0) {
        qCInfo(lcDevice, "cannot open %s: %s", path.c_str(), reason.c_str());
        return error;
    }
    std::unique_ptr<AudioOutput> probe =
        m_pool.Take(m_decoder.Rate(), m_decoder.Channels(), &reason);
    if (!probe) {
        qCWarning(lcDevice, "no audio output: %s", reason.c_str());
        return mcierror::kCannotLoadDriver;
    }
    m_pool.Give(std::move(probe)); // kept for this file's first play
    m_buffer.resize(kChunkFrames * static_cast<std::size_t>(m_decoder.Channels()));
    return mcierror::kNone;
}

int PlaybackSession::Play(std::uint64_t serial) {
    m_serial = serial;
    if (m_playing || m_decoderDone) {
        m_playing = true; // at the end already: the next pump reports the end at once
        return mcierror::kNone;
    }
    std::string reason;
    m_output = m_pool.Take(m_decoder.Rate(), m_decoder.Channels(), &reason);
    if (!m_output) {
        qCWarning(lcDevice, "no audio output: %s", reason.c_str());
        return mcierror::kHardware;
    }
    m_playing = true;
    m_draining = false;
    m_failure = FillOutput(); // reported by the next pump, as a failure part-way would be
    if (m_failure != 0)
        return mcierror::kNone;
    m_output->Resume();
    return mcierror::kNone;
}

void PlaybackSession::Stop() {
    m_playing = false;
    m_failure = 0;
    m_draining = false;
    if (!m_output)
        return;
    const std::int64_t position = PositionFrames();
    m_output->PauseAndClear();
    if (position != m_decoder.PositionFrames()) {
        if (!m_decoder.Seek(position))
            qCWarning(lcDevice, "cannot seek back to frame %lld", static_cast<long long>(position));
        m_decoderDone = false;
    }
    m_pool.Give(std::move(m_output));
}

std::int64_t PlaybackSession::PositionFrames() const {
    const std::int64_t decoded = m_decoder.PositionFrames();
    if (!m_output)
        return decoded;
    return std::max<std::int64_t>(0, decoded - m_output->QueuedFrames());
}

int PlaybackSession::FillOutput() {
    const std::int64_t ahead = m_decoder.Rate() / kAheadDivisor;
    while (!m_decoderDone && m_output->QueuedFrames() < ahead) {
        const Mp3Decoder::ReadResult read = m_decoder.Read(m_buffer.data(), kChunkFrames);
        if (read.status == Mp3Decoder::ReadStatus::Error) {
            qCWarning(lcDevice, "playing failed at frame %lld: %s",
                      static_cast<long long>(m_decoder.PositionFrames()),
                      m_decoder.LastError().c_str());
            return mcierror::kInvalidFile;
        }
        if (read.status == Mp3Decoder::ReadStatus::End) {
            m_decoderDone = true;
            break;
        }
        if (read.frames > 0 && !m_output->Queue(m_buffer.data(), read.frames)) {
            qCWarning(lcDevice, "the audio output refused the samples");
            return mcierror::kHardware;
        }
    }
    return mcierror::kNone;
}

PlaybackSession::PumpResult PlaybackSession::Pump() {
    PumpResult result;
    if (!m_output) { // played at the end of the file
        m_playing = false;
        result.status = PumpStatus::Ended;
        return result;
    }
    const int failure = m_failure != 0 ? m_failure : FillOutput();
    if (failure != 0) {
        m_failure = 0;
        m_playing = false;
        result.error = failure;
        m_pool.Give(std::move(m_output));
        result.status = PumpStatus::Failed;
        return result;
    }
    const std::int64_t queued = m_output->QueuedFrames();
    const int rate = m_decoder.Rate();
    if (m_decoderDone && queued == 0) {
        // The queue is empty; SDL's device buffer still holds its last block.
        const auto now = std::chrono::steady_clock::now();
        if (!m_draining) {
            m_draining = true;
            m_drainEnd = now + std::chrono::milliseconds(1000LL * m_output->BufferFrames() / rate);
        }
        if (now >= m_drainEnd) {
            m_playing = false;
            m_draining = false;
            m_pool.Give(std::move(m_output));
            result.status = PumpStatus::Ended;
            return result;
        }
        result.nextPump = std::max(
            kMinimumPump, std::chrono::duration_cast<std::chrono::milliseconds>(m_drainEnd - now));
        return result;
    }
    // Come back when about half of the queued audio has been played.
    result.nextPump = std::max(kMinimumPump, std::chrono::milliseconds(500LL * queued / rate));
    return result;
}
