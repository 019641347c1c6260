#include "pulseoutput.h"

#include "devicelog.h"
#include "pulsecalls.h"

#include <algorithm>
#include <utility>

using namespace pulsecalls;

namespace {

// What is queued is counted from the server's last answer, the frames written since and the
// time gone by while playing; the server is asked again when that answer is this old, or when
// so little is left that the end of the play is near and must be timed exactly.
constexpr std::chrono::seconds kAnswerKept{30};
constexpr pa_usec_t kAskBelowUsec = 500 * PA_USEC_PER_MSEC;

} // namespace

PulseOutput::PulseOutput(PulseBackend& backend, pa_stream* stream, int rate, int channels)
    : m_backend(backend), m_stream(stream), m_rate(rate), m_channels(channels) {}

PulseOutput::~PulseOutput() {
    const LoopLock lock(m_backend.m_loop);
    m_backend.Forget(lock, this);
    if (m_drain) {
        pa_operation_cancel(m_drain);
        pa_operation_unref(m_drain);
        m_drain = nullptr;
    }
    ForgetPlayOut(lock);
    if (m_predecessor)
        CloseStream(lock, m_predecessor);
    if (m_stream)
        CloseStream(lock, m_stream);
}

bool PulseOutput::Queue(const std::int16_t* samples, std::size_t frames) {
    return Write(samples, frames, nullptr);
}

bool PulseOutput::QueueTaken(std::vector<std::int16_t>&& samples, std::size_t frames) {
    auto taken = std::make_unique<std::vector<std::int16_t>>(std::move(samples));
    const std::int16_t* data = taken->data();
    return Write(data, frames, &taken);
}

namespace {

void FreeSamples(void* samples) {
    delete static_cast<std::vector<std::int16_t>*>(samples);
}

} // namespace

// Without shared memory libpulse sends taken samples from where they are, and frees them once
// they have gone to the server; otherwise it copies them into its shared memory at once.
bool PulseOutput::Write(const std::int16_t* samples, std::size_t frames,
                        std::unique_ptr<std::vector<std::int16_t>>* taken) {
    const LoopLock lock(m_backend.m_loop);
    if (m_stalled || !StreamReady(lock, m_stream))
        return false;
    if (m_playOut) {
        // A new play after the old one's end: the drain has moved, or is about to move, the
        // server's read position past what was written; the flush puts the two together, so
        // that these samples are heard from the first. Of the old play it drops at most what
        // the server held back of its last block.
        ForgetPlayOut(lock);
        Unref(lock, pa_stream_flush(m_stream, nullptr, nullptr));
        m_anchored = false;
    }
    const std::size_t count = frames * static_cast<std::size_t>(m_channels);
    if (m_predecessor && !m_started) { // written when resumed, behind the tail before
        m_heldBack.insert(m_heldBack.end(), samples, samples + count);
        return !m_resumed || WriteHeldBack(lock); // written at once when resumed already
    }
    const std::size_t bytes = count * sizeof(std::int16_t);
    if (taken) {
        if (pa_stream_write_ext_free(m_stream, samples, bytes, FreeSamples, taken->get(), 0,
                                     PA_SEEK_RELATIVE) != 0)
            return Refused(lock, "the samples");
        static_cast<void>(taken->release()); // libpulse frees them
    } else if (pa_stream_write(m_stream, samples, bytes, nullptr, 0, PA_SEEK_RELATIVE) != 0) {
        return Refused(lock, "the samples");
    }
    m_writtenSinceAnchor += static_cast<std::int64_t>(frames);
    m_lastQueued += static_cast<std::int64_t>(frames);
    return true;
}

bool PulseOutput::Refused(const LoopLock& /*held*/, const char* what) const {
    qCWarning(lcDevice, "the audio server's stream refused %s: %s", what,
              pa_strerror(pa_context_errno(pa_stream_get_context(m_stream))));
    return false;
}

std::chrono::milliseconds PulseOutput::Ahead() const {
    return kTarget;
}

std::chrono::milliseconds PulseOutput::Refill() const {
    return kRefill;
}

std::int64_t PulseOutput::QueuedFrames() {
    const LoopLock lock(m_backend.m_loop);
    const auto now = m_backend.m_now();
    if (m_stalled || !StreamReady(lock, m_stream)) {
        // Lost: nothing more is heard. What was left when it was counted last is what the
        // next output plays again.
        if (m_anchored)
            m_lastQueued = std::max<std::int64_t>(0, CountedSinceAnswer(now));
        m_anchored = false;
        return m_lastQueued;
    }
    if (!m_heldBack.empty())
        return static_cast<std::int64_t>(m_heldBack.size()) / m_channels;
    if (m_anchored) {
        const std::int64_t queued = CountedSinceAnswer(now);
        const auto askBelow = static_cast<std::int64_t>(kAskBelowUsec * m_rate / PA_USEC_PER_SEC);
        if (now - m_anchorTime < kAnswerKept && queued >= askBelow) {
            m_lastQueued = queued;
            return queued;
        }
    }
    if (!AskQueued(lock))
        return m_lastQueued;
    m_anchored = true;
    m_anchorQueued = ReadLatency(lock);
    m_anchorTime = m_backend.m_now();
    m_writtenSinceAnchor = 0;
    return m_anchorQueued;
}

std::int64_t PulseOutput::CountedSinceAnswer(PulseBackend::Clock::time_point now) const {
    const auto age = std::chrono::duration_cast<std::chrono::microseconds>(now - m_anchorTime);
    const std::int64_t played = m_corked ? 0 : age.count() * m_rate / 1000000;
    return m_anchorQueued + m_writtenSinceAnchor - played;
}

bool PulseOutput::AskQueued(const LoopLock& held) {
    const PulseBackend::Timing timing = m_backend.UpdateTiming(held, m_stream);
    if (timing == PulseBackend::Timing::Unanswered) {
        m_stalled = true;
        m_backend.DropContext(held); // the next output connects anew
    }
    return timing == PulseBackend::Timing::Answered;
}

std::int64_t PulseOutput::ReadLatency(const LoopLock& /*held*/) {
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(m_stream, &latency, &negative) == 0)
        m_lastQueued = negative ? 0 : static_cast<std::int64_t>(latency * m_rate / PA_USEC_PER_SEC);
    return m_lastQueued;
}

void PulseOutput::Uncork(const LoopLock& held) {
    if (!StreamReady(held, m_stream))
        return;
    if (m_corked) {
        pa_operation* uncork = pa_stream_cork(m_stream, 0, nullptr, nullptr);
        if (!uncork)
            Refused(held, "the uncork");
        Unref(held, uncork);
    }
    m_corked = false;
    m_anchored = false; // the server starts reading when it takes the uncork
    // Starts at once with whatever is written, however little.
    Unref(held, pa_stream_trigger(m_stream, nullptr, nullptr));
}

void PulseOutput::Resume() {
    const LoopLock lock(m_backend.m_loop);
    if (!m_started) {
        if (m_predecessor && m_heldBack.empty())
            m_resumed = true; // the first samples queued go behind the tail
        else
            static_cast<void>(WriteHeldBack(lock)); // refused: logged, and the next writes go on
    }
    Uncork(lock);
}

// Behind the tail of another stream, the first samples are written as far into this one as
// that tail still has to be read by the sink, just as both go on: the gap reads as silence, and
// both are read at the same pace, so this stream's sound begins as the tail ends. A tail that
// has played out already leaves nothing to skip.
bool PulseOutput::WriteHeldBack(const LoopLock& held) {
    bool written = true;
    if (!m_heldBack.empty() && StreamReady(held, m_stream)) {
        const std::int64_t offset = m_predecessor ? TailBytesAhead(held) : 0;
        if (pa_stream_write(m_stream, m_heldBack.data(), m_heldBack.size() * sizeof(std::int16_t),
                            nullptr, offset, PA_SEEK_RELATIVE) != 0)
            written = Refused(held, "the samples");
    }
    m_heldBack.clear();
    m_started = true;
    return written;
}

void PulseOutput::Hold() {
    const LoopLock lock(m_backend.m_loop);
    if (m_anchored) // what is left now stays queued while corked
        m_lastQueued = CountedSinceAnswer(m_backend.m_now());
    if (!m_corked && StreamReady(lock, m_stream)) {
        pa_operation* cork = pa_stream_cork(m_stream, 1, nullptr, nullptr);
        if (!cork)
            Refused(lock, "the cork");
        Unref(lock, cork);
    }
    m_corked = true;
    m_anchored = false; // it stops reading when it takes the cork
}

void PulseOutput::Clear() {
    const LoopLock lock(m_backend.m_loop);
    if (StreamReady(lock, m_stream))
        Unref(lock, pa_stream_flush(m_stream, nullptr, nullptr));
    ForgetPlayOut(lock);
    m_heldBack.clear();
    m_lastQueued = 0;
    m_anchored = false;
}

bool PulseOutput::Lost() const {
    const LoopLock lock(m_backend.m_loop);
    return Lost(lock);
}

bool PulseOutput::Lost(const LoopLock& held) const {
    return m_stalled || !StreamReady(held, m_stream);
}

// Sent only when it changes: a resume of the same track asks nothing of the server before its
// uncork.
void PulseOutput::SetTitle(const std::string& title) {
    const LoopLock lock(m_backend.m_loop);
    if (!StreamReady(lock, m_stream) || title == m_title)
        return;
    m_title = title;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_NAME, title.c_str());
    Unref(lock, pa_stream_proplist_update(m_stream, PA_UPDATE_REPLACE, props, nullptr, nullptr));
    pa_proplist_free(props);
}

std::uint32_t PulseOutput::SinkInput() const {
    const LoopLock lock(m_backend.m_loop);
    return StreamReady(lock, m_stream) ? pa_stream_get_index(m_stream) : PA_INVALID_INDEX;
}

bool PulseOutput::StartAfter(std::unique_ptr<AudioOutput>& tail) {
    auto* before = dynamic_cast<PulseOutput*>(tail.get());
    if (!before || before->m_predecessor || m_predecessor)
        return false;
    {
        const LoopLock lock(m_backend.m_loop);
        if (!before->Lost(lock)) {
            m_predecessor = std::exchange(before->m_stream, nullptr);
            m_drain = pa_stream_drain(m_predecessor, OnPredecessorDrained, this);
            if (!m_drain)
                EndPredecessor(lock);
        }
    }
    tail.reset(); // takes the lock itself
    return true;
}

void PulseOutput::EndPredecessor(const LoopLock& held) {
    Unref(held, std::exchange(m_drain, nullptr));
    if (m_predecessor)
        CloseStream(held, std::exchange(m_predecessor, nullptr));
}

std::int64_t PulseOutput::TailBytesAhead(const LoopLock& held) {
    const bool answered =
        m_backend.UpdateTiming(held, m_predecessor) == PulseBackend::Timing::Answered;
    const pa_timing_info* timing = answered ? pa_stream_get_timing_info(m_predecessor) : nullptr;
    if (!timing || timing->write_index <= timing->read_index)
        return 0;
    const pa_usec_t ahead =
        pa_bytes_to_usec(static_cast<std::uint64_t>(timing->write_index - timing->read_index),
                         pa_stream_get_sample_spec(m_predecessor));
    return static_cast<std::int64_t>(pa_usec_to_bytes(ahead, pa_stream_get_sample_spec(m_stream)));
}

// Loop thread: the tail before has been played; its stream goes.
void PulseOutput::OnPredecessorDrained(pa_stream* /*stream*/, int /*success*/, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    const LoopLock held(output->m_backend.m_loop);
    output->EndPredecessor(held);
}

// PipeWire's PulseAudio server renders a stream only in whole blocks of its graph: a last part
// smaller than a block stays in its buffer until the stream is drained. Drained, it renders
// that part and moves on by a whole block, past what was written: the flush once it has
// played puts the two ends together again, so that what is queued next is heard from its
// first sample.
void PulseOutput::PlayOut() {
    const LoopLock lock(m_backend.m_loop);
    if (m_playOut || !StreamReady(lock, m_stream))
        return;
    m_playOut = pa_stream_drain(m_stream, OnPlayedOut, this);
}

void PulseOutput::ForgetPlayOut(const LoopLock& /*held*/) {
    if (!m_playOut)
        return;
    pa_operation_cancel(m_playOut);
    pa_operation_unref(std::exchange(m_playOut, nullptr));
}

// Loop thread: everything queued has been played, and nothing was queued since.
void PulseOutput::OnPlayedOut(pa_stream* stream, int success, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    const LoopLock held(output->m_backend.m_loop);
    Unref(held, std::exchange(output->m_playOut, nullptr));
    output->m_anchored = false; // the flush moves what the server counts
    if (success && StreamReady(held, stream))
        Unref(held, pa_stream_flush(stream, nullptr, nullptr));
}
