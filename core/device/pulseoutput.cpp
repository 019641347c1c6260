#include "pulseoutput.h"
#include "pulsecalls.h"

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
    LoopLock lock(m_backend.m_loop);
    m_backend.Forget(this);
    if (m_drain) {
        pa_operation_cancel(m_drain);
        pa_operation_unref(m_drain);
        m_drain = nullptr;
    }
    ForgetPlayOut();
    if (m_predecessor)
        CloseStream(m_predecessor);
    if (m_stream)
        CloseStream(m_stream);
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
    LoopLock lock(m_backend.m_loop);
    if (m_stalled || !StreamReady(m_stream))
        return false;
    if (m_playOut) {
        // A new play after the old one's end: the drain has moved, or is about to move, the
        // server's read position past what was written; the flush puts the two together, so
        // that these samples are heard from the first. Of the old play it drops at most what
        // the server held back of its last block.
        ForgetPlayOut();
        Unref(pa_stream_flush(m_stream, nullptr, nullptr));
        m_anchored = false;
    }
    const std::size_t count = frames * static_cast<std::size_t>(m_channels);
    if (m_predecessor && !m_started) { // written when resumed, behind the tail before
        m_heldBack.insert(m_heldBack.end(), samples, samples + count);
        if (m_resumed) // resumed before anything was queued
            WriteHeldBack();
        return true;
    }
    const std::size_t bytes = count * sizeof(std::int16_t);
    if (taken) {
        if (pa_stream_write_ext_free(m_stream, samples, bytes, FreeSamples, taken->get(), 0,
                                     PA_SEEK_RELATIVE) != 0)
            return false;
        static_cast<void>(taken->release()); // libpulse frees them
    } else if (pa_stream_write(m_stream, samples, bytes, nullptr, 0, PA_SEEK_RELATIVE) != 0) {
        return false;
    }
    m_writtenSinceAnchor += static_cast<std::int64_t>(frames);
    return true;
}

std::chrono::milliseconds PulseOutput::Ahead() const {
    return kTarget;
}

std::chrono::milliseconds PulseOutput::Refill() const {
    return kRefill;
}

std::int64_t PulseOutput::QueuedFrames() const {
    LoopLock lock(m_backend.m_loop);
    if (m_stalled || !StreamReady(m_stream))
        return m_lastQueued;
    if (!m_heldBack.empty())
        return static_cast<std::int64_t>(m_heldBack.size()) / m_channels;
    if (m_anchored) {
        const auto now = std::chrono::steady_clock::now();
        const auto age = now - m_anchorTime;
        const std::int64_t played =
            m_corked ? 0
                     : std::chrono::duration_cast<std::chrono::microseconds>(age).count() * m_rate /
                           1000000;
        const std::int64_t queued = m_anchorQueued + m_writtenSinceAnchor - played;
        const auto askBelow = static_cast<std::int64_t>(kAskBelowUsec * m_rate / PA_USEC_PER_SEC);
        if (age < kAnswerKept && queued >= askBelow) {
            m_lastQueued = queued;
            return queued;
        }
    }
    if (!AskQueued())
        return m_lastQueued;
    m_anchored = true;
    m_anchorQueued = ReadLatency();
    m_anchorTime = std::chrono::steady_clock::now();
    m_writtenSinceAnchor = 0;
    return m_anchorQueued;
}

bool PulseOutput::AskQueued() const {
    const PulseBackend::Timing timing = m_backend.UpdateTiming(m_stream);
    if (timing == PulseBackend::Timing::Unanswered) {
        m_stalled = true;
        m_backend.DropContext(); // the next output connects anew
    }
    return timing == PulseBackend::Timing::Answered;
}

std::int64_t PulseOutput::ReadLatency() const {
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(m_stream, &latency, &negative) == 0)
        m_lastQueued = negative ? 0 : static_cast<std::int64_t>(latency * m_rate / PA_USEC_PER_SEC);
    return m_lastQueued;
}

void PulseOutput::Uncork() {
    if (!StreamReady(m_stream))
        return;
    if (m_corked)
        Unref(pa_stream_cork(m_stream, 0, nullptr, nullptr));
    m_corked = false;
    m_anchored = false; // the server starts reading when it takes the uncork
    // Starts at once with whatever is written, however little.
    Unref(pa_stream_trigger(m_stream, nullptr, nullptr));
}

void PulseOutput::Resume() {
    LoopLock lock(m_backend.m_loop);
    if (!m_started) {
        if (m_predecessor && m_heldBack.empty())
            m_resumed = true; // the first samples queued go behind the tail
        else
            WriteHeldBack();
    }
    Uncork();
}

// Behind the tail of another stream, the first samples are written as far into this one as
// that tail still has to be read by the sink, just as both go on: the gap reads as silence, and
// both are read at the same pace, so this stream's sound begins as the tail ends. A tail that
// has played out already leaves nothing to skip.
void PulseOutput::WriteHeldBack() {
    if (!m_heldBack.empty() && StreamReady(m_stream)) {
        const std::int64_t offset = m_predecessor ? TailBytesAhead() : 0;
        pa_stream_write(m_stream, m_heldBack.data(), m_heldBack.size() * sizeof(std::int16_t),
                        nullptr, offset, PA_SEEK_RELATIVE);
    }
    m_heldBack.clear();
    m_started = true;
}

void PulseOutput::Hold() {
    LoopLock lock(m_backend.m_loop);
    if (!m_corked && StreamReady(m_stream))
        Unref(pa_stream_cork(m_stream, 1, nullptr, nullptr));
    m_corked = true;
    m_anchored = false; // it stops reading when it takes the cork
}

void PulseOutput::Clear() {
    LoopLock lock(m_backend.m_loop);
    if (StreamReady(m_stream))
        Unref(pa_stream_flush(m_stream, nullptr, nullptr));
    ForgetPlayOut();
    m_heldBack.clear();
    m_lastQueued = 0;
    m_anchored = false;
}

bool PulseOutput::Lost() const {
    LoopLock lock(m_backend.m_loop);
    return m_stalled || !StreamReady(m_stream);
}

// Sent only when it changes: a resume of the same track asks nothing of the server before its
// uncork.
void PulseOutput::SetTitle(const std::string& title) {
    LoopLock lock(m_backend.m_loop);
    if (!StreamReady(m_stream) || title == m_title)
        return;
    m_title = title;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_NAME, title.c_str());
    Unref(pa_stream_proplist_update(m_stream, PA_UPDATE_REPLACE, props, nullptr, nullptr));
    pa_proplist_free(props);
}

std::uint32_t PulseOutput::SinkInput() const {
    LoopLock lock(m_backend.m_loop);
    return StreamReady(m_stream) ? pa_stream_get_index(m_stream) : PA_INVALID_INDEX;
}

bool PulseOutput::StartAfter(std::unique_ptr<AudioOutput>& tail) {
    auto* before = dynamic_cast<PulseOutput*>(tail.get());
    if (!before || before->m_predecessor || m_predecessor)
        return false;
    LoopLock lock(m_backend.m_loop);
    if (!before->Lost()) {
        m_predecessor = std::exchange(before->m_stream, nullptr);
        m_drain = pa_stream_drain(m_predecessor, OnPredecessorDrained, this);
        if (!m_drain)
            EndPredecessor();
    }
    tail.reset();
    return true;
}

void PulseOutput::EndPredecessor() {
    Unref(std::exchange(m_drain, nullptr));
    if (m_predecessor)
        CloseStream(std::exchange(m_predecessor, nullptr));
}

std::int64_t PulseOutput::TailBytesAhead() {
    const bool answered = m_backend.UpdateTiming(m_predecessor) == PulseBackend::Timing::Answered;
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
    static_cast<PulseOutput*>(self)->EndPredecessor();
}

// PipeWire's PulseAudio server renders a stream only in whole blocks of its graph: a last part
// smaller than a block stays in its buffer until the stream is drained. Drained, it renders
// that part and moves on by a whole block, past what was written: the flush once it has
// played puts the two ends together again, so that what is queued next is heard from its
// first sample.
void PulseOutput::PlayOut() {
    LoopLock lock(m_backend.m_loop);
    if (m_playOut || !StreamReady(m_stream))
        return;
    m_playOut = pa_stream_drain(m_stream, OnPlayedOut, this);
}

void PulseOutput::ForgetPlayOut() {
    if (!m_playOut)
        return;
    pa_operation_cancel(m_playOut);
    pa_operation_unref(std::exchange(m_playOut, nullptr));
}

// Loop thread: everything queued has been played, and nothing was queued since.
void PulseOutput::OnPlayedOut(pa_stream* stream, int success, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    Unref(std::exchange(output->m_playOut, nullptr));
    output->m_anchored = false; // the flush moves what the server counts
    if (success && StreamReady(stream))
        Unref(pa_stream_flush(stream, nullptr, nullptr));
}
