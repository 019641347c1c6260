#include "playbacksession.h"

#include "devicelog.h"
#include "mcierror.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace {

constexpr std::size_t kChunkFrames = 4608; // four MPEG-1 layer III frames
constexpr std::chrono::milliseconds kMinimumPump{10};
// While the file system keeps the decoder waiting, pump this often to see whether it answered.
constexpr std::chrono::milliseconds kStarvedPump{50};
// A file system that has not answered a read for this long, when nothing is left to play, has
// stalled: the play fails.
constexpr std::chrono::seconds kStallLimit{1};

std::chrono::milliseconds FramesToMs(std::int64_t frames, int rate) {
    return std::chrono::milliseconds(1000 * frames / rate);
}

} // namespace

PlaybackSession::~PlaybackSession() {
    if (m_state == State::Tail && m_output)
        m_pool.GiveTail(std::move(m_output), m_tailEnd);
    else {
        Stop();
        m_pool.Give(std::move(m_output)); // emptied at once
    }
}

int PlaybackSession::Open(const std::string& path, std::chrono::milliseconds fileWait,
                          std::function<void()> lengthFound) {
    std::string reason;
    const int error = m_decoder.Open(path, &reason, fileWait, std::move(lengthFound));
    if (error != 0) {
        qCInfo(lcDevice, "cannot open %s: %s", path.c_str(), reason.c_str());
        return error;
    }
    if (!m_pool.Prepare(m_decoder.Rate(), m_decoder.Channels(), &reason)) {
        qCWarning(lcDevice, "no audio output: %s", reason.c_str());
        return mcierror::kCannotLoadDriver;
    }
    m_title = std::filesystem::path(path).filename().string();
    return mcierror::kNone;
}

int PlaybackSession::Play(std::uint64_t serial) {
    m_serial = serial;
    // Lost while paused (the audio server went away): this play goes on from the last frame
    // heard, on an output of the server there now.
    if (m_state == State::Idle && m_output && m_output->Lost())
        DropLostOutput();
    // At the end already, with nothing held back to sound: the next pump reports the end at
    // once. A paused output that kept the file's last samples resumes below.
    const bool atEnd = m_decoderDone && (!m_output || m_state == State::Tail);
    if (m_state == State::Playing || atEnd) {
        m_state = State::Playing;
        return mcierror::kNone;
    }
    if (!m_output) {
        m_queueHeld = false;
        std::string reason;
        m_output = m_pool.Take(m_decoder.Rate(), m_decoder.Channels(), &reason);
        if (!m_output) {
            qCWarning(lcDevice, "no audio output: %s", reason.c_str());
            return mcierror::kHardware;
        }
    }
    m_output->SetTitle(m_title);
    m_state = State::Playing;
    // A paused output that kept its queue goes on at once: nothing is asked of it before.
    const bool resumeFirst = std::exchange(m_queueHeld, false);
    if (resumeFirst)
        m_output->Resume();
    // The first block starts the sound; the pump that follows at once queues the rest.
    m_failure =
        FillOutput(1, 1, nullptr); // reported by the next pump, as a failure part-way would be
    if (m_failure != 0 || resumeFirst)
        return mcierror::kNone;
    m_output->Resume(); // an output still playing a tail goes on, with these samples behind it
    return mcierror::kNone;
}

void PlaybackSession::Stop() {
    if (m_state == State::Tail)
        return;
    m_state = State::Idle;
    m_failure = 0;
    if (!m_output)
        return;
    m_output->Hold(); // from here on the queue does not move
    if (m_output->KeepsQueueWhenHeld()) {
        m_queueHeld = true; // the next play goes on with what is queued
        return;
    }
    const std::int64_t position = PositionFrames();
    m_output->Clear();
    if (position != m_decoder.PositionFrames()) {
        if (!m_decoder.Seek(position))
            qCWarning(lcDevice, "cannot seek back to frame %lld", static_cast<long long>(position));
        m_decoderDone = false;
    }
    m_pool.Give(std::move(m_output));
}

int PlaybackSession::Seek(std::int64_t frame) {
    // Only the exact length is an end: past an estimate, libmpg123 finds the end itself.
    const std::int64_t length = m_decoder.LengthFrames();
    const bool exact = m_decoder.LengthExact();
    const std::int64_t target = exact ? std::min(frame, length) : frame;
    if (m_state == State::Tail) { // the ended play's tail sounds on from the pool
        m_pool.GiveTail(std::move(m_output), m_tailEnd);
        m_state = State::Idle;
    }
    // Playing without an output: played at the end, and the next pump reports that end.
    const bool feeding = m_state == State::Playing && m_output;
    if (m_output) {
        // What the output already took is heard; the rest is dropped. A paused output that keeps
        // its queue loses it too, so that the next play starts at the new position.
        m_output->Hold();
        m_output->Clear();
        m_queueHeld = false;
    }
    int error = mcierror::kNone;
    if (m_decoder.Seek(target)) {
        m_decoderDone = exact && target >= length;
    } else {
        qCWarning(lcDevice, "cannot seek to frame %lld", static_cast<long long>(target));
        error = mcierror::kInvalidFile;
    }
    if (!feeding)
        return error;
    if (m_failure == 0)
        m_failure =
            FillOutput(1, 1, nullptr); // as in Play: the next pump reports it and queues the rest
    m_output->Resume();
    return error;
}

std::int64_t PlaybackSession::PositionFrames() {
    const std::int64_t decoded = m_decoder.PositionFrames();
    if (!m_output || m_state == State::Tail)
        return decoded; // an ended play stands at the end of the file
    return std::max<std::int64_t>(0, decoded - m_output->QueuedFrames());
}

// What is missing is decoded first and queued in one piece: the output is asked once how much
// it holds and written once, so that the audio server is woken once per pump.
int PlaybackSession::FillOutput(std::int64_t ahead, std::int64_t most, std::int64_t* queued) {
    m_starved = false;
    const std::int64_t before = m_output->QueuedFrames();
    if (queued)
        *queued = before;
    if (m_decoderDone)
        return mcierror::kNone;
    const std::int64_t missing = std::min(ahead - before, most);
    const auto channels = static_cast<std::size_t>(m_decoder.Channels());
    // A buffer of this fill's own, which the output may keep: what a top-up decodes is then
    // never copied, nor held twice.
    m_buffer.clear();
    if (missing > 0)
        m_buffer.reserve((static_cast<std::size_t>(missing) + kChunkFrames) * channels);
    std::size_t filled = 0; // frames decoded into m_buffer
    int error = mcierror::kNone;
    while (!m_decoderDone && static_cast<std::int64_t>(filled) < missing) {
        if (!m_decoder.ReadyToRead()) {
            m_starved = true; // never wait for the file system here: commands would wait too
            break;
        }
        m_buffer.resize(std::max(m_buffer.size(), (filled + kChunkFrames) * channels));
        const Mp3Decoder::ReadResult read =
            m_decoder.Read(m_buffer.data() + filled * channels, kChunkFrames);
        if (read.status == Mp3Decoder::ReadStatus::Error) {
            qCWarning(lcDevice, "playing failed at frame %lld: %s",
                      static_cast<long long>(m_decoder.PositionFrames()),
                      m_decoder.LastError().c_str());
            error = mcierror::kInvalidFile; // what came before it is still heard
            break;
        }
        if (read.status == Mp3Decoder::ReadStatus::End) {
            m_decoderDone = true;
            break;
        }
        filled += read.frames;
    }
    const bool refused = filled > 0 && !m_output->QueueTaken(std::move(m_buffer), filled);
    m_buffer.clear(); // taken or not, the next fill has its own
    if (refused) {
        qCWarning(lcDevice, "the audio output refused the samples");
        return mcierror::kHardware;
    }
    if (queued)
        *queued = before + static_cast<std::int64_t>(filled);
    return error;
}

PlaybackSession::PumpResult PlaybackSession::Fail(int error) {
    m_failure = 0;
    m_state = State::Idle;
    if (m_output && m_output->Lost())
        DropLostOutput();
    m_pool.Give(std::move(m_output));
    PumpResult result;
    result.status = PumpStatus::Failed;
    result.error = error;
    return result;
}

// What was written and not heard is gone with the output: the next play starts from the last
// frame heard.
void PlaybackSession::DropLostOutput() {
    const std::int64_t position = PositionFrames();
    if (position != m_decoder.PositionFrames() && m_decoder.Seek(position))
        m_decoderDone = false;
    m_queueHeld = false;
    m_pool.Give(std::move(m_output)); // closed there; the next output connects anew
}

PlaybackSession::PumpResult PlaybackSession::Pump() {
    PumpResult result;
    const auto now = Clock::now();
    if (m_state == State::Tail) {
        if (now < m_tailEnd && !m_output->Lost()) {
            result.nextPump = std::chrono::ceil<std::chrono::milliseconds>(m_tailEnd - now);
            return result;
        }
        m_state = State::Idle;
        m_pool.GiveTail(std::move(m_output), m_tailEnd); // played: the pool holds it
        result.status = PumpStatus::Quiet;
        return result;
    }
    if (!m_output) { // played at the end of the file
        m_state = State::Idle;
        result.status = PumpStatus::Ended;
        return result;
    }
    if (m_output->Lost())
        return Fail(mcierror::kHardware);
    const int rate = m_decoder.Rate();
    const std::int64_t ahead = rate * m_output->Ahead().count() / 1000;
    const std::int64_t refill = rate * m_output->Refill().count() / 1000;
    std::int64_t queued = 0;
    // At most what a top-up writes in the steady state, so that the first one after a start
    // needs no larger buffer.
    const int failure = m_failure != 0 ? m_failure : FillOutput(ahead, ahead - refill, &queued);
    if (failure != 0)
        return Fail(failure);
    if (m_starved) {
        // What was queued plays on while the file's bytes are awaited.
        if (queued == 0 && m_decoder.Stalled() >= kStallLimit) {
            qCWarning(lcDevice, "playing failed at frame %lld: the file system stalled",
                      static_cast<long long>(m_decoder.PositionFrames()));
            return Fail(mcierror::kDeviceNotReady);
        }
        result.nextPump =
            std::min(kStarvedPump, std::max(kMinimumPump, FramesToMs(queued / 2, rate)));
        return result;
    }
    const std::int64_t lead = rate * kEndLead.count() / 1000;
    if (m_decoderDone && queued <= lead) {
        // What is still queued, then a device buffer the output does not count, is heard after
        // this.
        m_state = State::Tail;
        m_tailEnd = now + FramesToMs(queued + m_output->BufferFrames(), rate);
        result.status = PumpStatus::Ended;
        result.nextPump = std::max(std::chrono::milliseconds(1),
                                   std::chrono::ceil<std::chrono::milliseconds>(m_tailEnd - now));
        return result;
    }
    // At the end of the file, come back when only the lead is left; before it, when only what
    // the output wants left at a top-up is.
    const std::int64_t untilNext = m_decoderDone ? queued - lead : queued - refill;
    result.nextPump = std::max(kMinimumPump, FramesToMs(untilNext, rate));
    return result;
}
