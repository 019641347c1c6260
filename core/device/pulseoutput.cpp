#include "pulseoutput.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr char kAppName[] = "Lumbra";
// How long any answer of the server may take; a server that takes longer is taken as gone.
constexpr std::chrono::milliseconds kAnswerLimit{1000};
// What the worker keeps queued on the server: it is topped up when a second is left, and the
// server asks for more only once that much has played, so that the process wakes seldom while
// playing. A pause corks and a stop flushes, so its length delays neither.
constexpr std::chrono::milliseconds kTarget{3000};
constexpr std::chrono::milliseconds kRefill{1000};
constexpr pa_usec_t kRequestUsec = kTarget.count() * PA_USEC_PER_MSEC;
// The stream asks for a short latency of the server's own (PA_STREAM_ADJUST_LATENCY: half of
// what the target length leaves beyond two requests). On PipeWire that sets the graph's
// quantum, which a cork and an uncork wait for; without it the quantum would follow the
// requests' size, the largest there is.
constexpr pa_usec_t kServerUsec = 5 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kTargetUsec = 2 * kRequestUsec + 2 * kServerUsec;
constexpr pa_usec_t kPrebufUsec = 10 * PA_USEC_PER_MSEC;
// What is queued is counted from the server's last answer, the frames written since and the
// time gone by while playing; the server is asked again when that answer is this old, or when
// so little is left that the end of the play is near and must be timed exactly.
constexpr std::chrono::seconds kAnswerKept{30};
constexpr pa_usec_t kAskBelowUsec = 500 * PA_USEC_PER_MSEC;

// The loop's lock for a scope; callbacks run with it already held on the loop's own thread.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop)
        : m_loop(pa_threaded_mainloop_in_thread(loop) ? nullptr : loop) {
        if (m_loop)
            pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() {
        if (m_loop)
            pa_threaded_mainloop_unlock(m_loop);
    }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

void Unref(pa_operation* operation) {
    if (operation)
        pa_operation_unref(operation);
}

void OnStreamState(pa_stream* stream, void* backend) {
    auto* self = static_cast<PulseBackend*>(backend);
    self->Signal();
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        self->Failed();
}

struct Answer {
    PulseBackend* backend;
    bool done = false;
};

void OnStreamAnswer(pa_stream* /*stream*/, int /*success*/, void* answer) {
    auto* waiting = static_cast<Answer*>(answer);
    waiting->done = true;
    waiting->backend->Signal();
}

bool StreamReady(pa_stream* stream) {
    return stream && pa_stream_get_state(stream) == PA_STREAM_READY;
}

void CloseStream(pa_stream* stream) {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    if (StreamReady(stream))
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

} // namespace

PulseBackend::PulseBackend(AudioEvents events, std::string* error)
    : m_loop(pa_threaded_mainloop_new()), m_events(std::move(events)) {
    pa_threaded_mainloop_set_name(m_loop, "lumbra-pulse");
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        *error = "cannot start libpulse's thread";
        return;
    }
    LoopLock lock(m_loop);
    EnsureContext(error);
}

PulseBackend::~PulseBackend() {
    {
        LoopLock lock(m_loop);
        DropContext();
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

bool PulseBackend::Connected() {
    LoopLock lock(m_loop);
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

std::string PulseBackend::ServerName() {
    LoopLock lock(m_loop);
    const char* name = m_context ? pa_context_get_server(m_context) : nullptr;
    return name ? name : "";
}

void PulseBackend::Signal() {
    {
        std::lock_guard guard(m_signalLock);
        ++m_signals;
    }
    m_signalled.notify_all();
}

// The callbacks that change what done() reads run on the loop's thread with the loop's lock,
// so none can run between the check and the count read here: a signal after it is seen. The
// wait is the caller's own, not the loop's, so that no timer of the loop wakes it.
bool PulseBackend::Wait(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        std::unique_lock wait(m_signalLock);
        const std::uint64_t seen = m_signals;
        pa_threaded_mainloop_unlock(m_loop);
        const bool signalled =
            m_signalled.wait_until(wait, deadline, [&] { return m_signals != seen; });
        wait.unlock();
        pa_threaded_mainloop_lock(m_loop);
        if (!signalled)
            return done();
    }
    return true;
}

PulseBackend::Timing PulseBackend::UpdateTiming(pa_stream* stream) {
    Answer answer{this};
    pa_operation* update = pa_stream_update_timing_info(stream, OnStreamAnswer, &answer);
    if (!update)
        return Timing::Gone;
    const bool settled = Wait([&] { return answer.done || !StreamReady(stream); }, kAnswerLimit);
    if (!settled)
        pa_operation_cancel(update); // the answer is not waited for any more
    pa_operation_unref(update);
    if (!settled)
        return Timing::Unanswered;
    return StreamReady(stream) ? Timing::Answered : Timing::Gone;
}

bool PulseBackend::EnsureContext(std::string* error) {
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return true;
    DropContext(); // failed, or still not ready after a bounded wait
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, kAppName);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, LUMBRA_APP_ID);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, LUMBRA_APP_ID);
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), kAppName, props);
    pa_proplist_free(props);
    if (!m_context) {
        *error = "cannot create a libpulse context";
        return false;
    }
    pa_context_set_state_callback(m_context, OnContextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        *error = pa_strerror(pa_context_errno(m_context));
        DropContext();
        return false;
    }
    const bool settled = Wait(
        [this] {
            const pa_context_state_t state = pa_context_get_state(m_context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        kAnswerLimit);
    if (!settled || pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        *error =
            settled ? pa_strerror(pa_context_errno(m_context)) : "the audio server did not answer";
        DropContext();
        return false;
    }
    pa_context_set_subscribe_callback(m_context, OnEvent, this);
    Unref(pa_context_subscribe(m_context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
    return true;
}

void PulseBackend::DropContext() {
    if (!m_context)
        return;
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    m_volumeQueries.clear(); // their answers are not called any more
}

std::unique_ptr<AudioOutput> PulseBackend::Open(int rate, int channels, std::string* error) {
    LoopLock lock(m_loop);
    if (!EnsureContext(error))
        return nullptr;
    const pa_sample_spec spec{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(rate),
                              static_cast<std::uint8_t>(channels)};
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
    pa_stream* stream = pa_stream_new_with_proplist(m_context, kAppName, &spec, nullptr, props);
    pa_proplist_free(props);
    if (!stream) {
        *error = pa_strerror(pa_context_errno(m_context));
        return nullptr;
    }
    pa_stream_set_state_callback(stream, OnStreamState, this);
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetUsec, &spec));
    buffer.prebuf = static_cast<std::uint32_t>(pa_usec_to_bytes(kPrebufUsec, &spec));
    buffer.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestUsec, &spec));
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    pa_cvolume volume;
    pa_cvolume_set(&volume, spec.channels, m_volume);
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream, nullptr, &buffer, flags, m_volumeSet ? &volume : nullptr,
                                   nullptr) < 0) {
        *error = pa_strerror(pa_context_errno(m_context));
        CloseStream(stream);
        return nullptr;
    }
    const bool settled = Wait(
        [stream] {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        },
        kAnswerLimit);
    if (!StreamReady(stream)) {
        *error =
            settled ? pa_strerror(pa_context_errno(m_context)) : "the audio server did not answer";
        CloseStream(stream);
        if (!settled)
            DropContext();
        return nullptr;
    }
    auto output = std::make_unique<PulseOutput>(*this, stream, rate, channels);
    m_outputs.insert(output.get());
    if (!m_volumeSet) // learn the volume the server gave it
        QueryVolume(m_context, pa_stream_get_index(stream));
    return output;
}

void PulseBackend::Forget(PulseOutput* output) {
    m_outputs.erase(output);
}

void PulseBackend::ApplyVolume(pa_stream* stream) {
    if (!m_context || !StreamReady(stream))
        return;
    pa_cvolume volume;
    pa_cvolume_set(&volume, pa_stream_get_sample_spec(stream)->channels, m_volume);
    Unref(pa_context_set_sink_input_volume(m_context, pa_stream_get_index(stream), &volume, nullptr,
                                           nullptr));
}

void PulseBackend::SetVolume(double volume) {
    LoopLock lock(m_loop);
    // The device's volume is the samples' factor; the server's scale is the cube root of it.
    m_volume = pa_sw_volume_from_linear(std::clamp(volume, 0.0, 1.0));
    m_volumeSet = true;
    ++m_volumeSets;
    for (PulseOutput* output : m_outputs)
        ApplyVolume(output->m_stream);
}

void PulseBackend::Failed() {
    if (m_events.outputFailed)
        m_events.outputFailed();
}

void PulseBackend::OnContextState(pa_context* context, void* self) {
    auto* backend = static_cast<PulseBackend*>(self);
    backend->Signal();
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
        backend->Failed();
}

// Loop thread: a stream changed; when it is ours, read its volume.
void PulseBackend::OnEvent(pa_context* context, pa_subscription_event_type_t type,
                           std::uint32_t index, void* self) {
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT ||
        (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE)
        return;
    auto* backend = static_cast<PulseBackend*>(self);
    const bool ours = std::any_of(
        backend->m_outputs.begin(), backend->m_outputs.end(), [index](PulseOutput* output) {
            return StreamReady(output->m_stream) && pa_stream_get_index(output->m_stream) == index;
        });
    if (ours)
        backend->QueryVolume(context, index);
}

// Loop thread: a volume other than the one set was set by someone else (the mixer, or the
// server restoring the application's volume); every stream follows, and the device is told.
// The answers come in the order of the questions; each remembers which volume set it follows.
void PulseBackend::QueryVolume(pa_context* context, std::uint32_t index) {
    m_volumeQueries.push_back(m_volumeSets);
    Unref(pa_context_get_sink_input_info(context, index, OnSinkInputInfo, this));
}

void PulseBackend::OnSinkInputInfo(pa_context* /*context*/, const pa_sink_input_info* info,
                                   int last, void* self) {
    auto* backend = static_cast<PulseBackend*>(self);
    if (backend->m_volumeQueries.empty())
        return;
    if (last != 0) {
        backend->m_volumeQueries.pop_front();
        return;
    }
    // Asked before the volume was set here last: the answer may predate that set.
    if (!info || backend->m_volumeQueries.front() != backend->m_volumeSets)
        return;
    const pa_volume_t volume = pa_cvolume_avg(&info->volume);
    if (volume == backend->m_volume)
        return;
    backend->m_volume = volume;
    backend->m_volumeSet = true;
    for (PulseOutput* output : backend->m_outputs) {
        if (StreamReady(output->m_stream) && pa_stream_get_index(output->m_stream) != info->index)
            backend->ApplyVolume(output->m_stream);
    }
    if (backend->m_events.volumeChanged)
        backend->m_events.volumeChanged(std::min(1.0, pa_sw_volume_to_linear(volume)));
}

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

void PulseOutput::SetTitle(const std::string& title) {
    LoopLock lock(m_backend.m_loop);
    if (!StreamReady(m_stream))
        return;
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
