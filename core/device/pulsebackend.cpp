#include "pulsecalls.h"
#include "pulseoutput.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

using namespace pulsecalls;

namespace {

constexpr char kAppName[] = "Lumbra";
// How long any answer of the server may take; a server that takes longer is taken as gone.
constexpr std::chrono::milliseconds kAnswerLimit{1000};
constexpr pa_usec_t kRequestUsec = kTarget.count() * PA_USEC_PER_MSEC;
// The stream asks for a latency of the server's own (PA_STREAM_ADJUST_LATENCY: half of what
// the target length leaves beyond two requests). PulseAudio rewinds its sink to mix a stream in
// at once, and keeps 5 ms; a new stream at a new rate then starts within them of the tail
// before. On PipeWire the latency sets the graph's quantum, which a cork and an uncork wait
// for; without it the quantum would follow the requests' size, the largest there is. 20 ms is
// what PipeWire's PulseAudio server gives a stream that asks for nothing (pulse.default.req): a
// quantum of 512 frames at 44.1 and 48 kHz. Shorter ones were missed on a busy machine, and the
// sink played silent blocks: at 128 frames in one gapless run of seven, at 256 in one of
// twenty-four.
constexpr pa_usec_t kPulseAudioLatencyUsec = 5 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kPipeWireLatencyUsec = 20 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kPrebufUsec = 10 * PA_USEC_PER_MSEC;

void OnStreamState(pa_stream* stream, void* backend) {
    auto* self = static_cast<PulseBackend*>(backend);
    self->Signal();
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        self->Failed();
}

struct ServerAnswer {
    PulseBackend* backend;
    bool done = false;
    bool pipeWire = false;
};

// The server's name says whether PipeWire serves the protocol: "PulseAudio (on PipeWire ...)".
void OnServerInfo(pa_context* /*context*/, const pa_server_info* info, void* answer) {
    auto* waiting = static_cast<ServerAnswer*>(answer);
    waiting->pipeWire =
        info && info->server_name && std::strstr(info->server_name, "PipeWire") != nullptr;
    waiting->done = true;
    waiting->backend->Signal();
}

void OnStreamAnswer(pa_stream* /*stream*/, int /*success*/, void* answer) {
    auto* waiting = static_cast<Answer*>(answer);
    waiting->done = true;
    waiting->backend->Signal();
}

} // namespace
PulseBackend::PulseBackend(AudioEvents events, std::string* error, Clock::time_point (*now)())
    : m_loop(pa_threaded_mainloop_new()), m_events(std::move(events)), m_now(now) {
    pa_threaded_mainloop_set_name(m_loop, "lumbra-pulse");
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        *error = "cannot start libpulse's thread";
        return;
    }
    const LoopLock lock(m_loop);
    EnsureContext(lock, error);
}

PulseBackend::~PulseBackend() {
    {
        const LoopLock lock(m_loop);
        DropContext(lock);
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

bool PulseBackend::Connected() {
    const LoopLock lock(m_loop);
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

std::string PulseBackend::ServerName() {
    const LoopLock lock(m_loop);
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
bool PulseBackend::Wait([[maybe_unused]] const LoopLock& held, const std::function<bool()>& done,
                        std::chrono::milliseconds limit) {
    // Held twice, the lock would stay held through the wait: no answer could come, and every
    // wait would run to its limit.
    assert(!held.OnLoopThread() && LoopLock::TakenOnThisThread() == 1);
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

bool PulseBackend::Await(const LoopLock& held, pa_operation* operation,
                         const std::function<bool()>& done) {
    const bool settled = Wait(held, done, kAnswerLimit);
    if (!settled)
        pa_operation_cancel(operation); // the answer is not waited for any more
    pa_operation_unref(operation);
    return settled;
}

PulseBackend::Timing PulseBackend::UpdateTiming(const LoopLock& held, pa_stream* stream) {
    Answer answer{this};
    pa_operation* update = pa_stream_update_timing_info(stream, OnStreamAnswer, &answer);
    if (!update)
        return Timing::Gone;
    const bool settled =
        Await(held, update, [&] { return answer.done || !StreamReady(held, stream); });
    if (!settled)
        return Timing::Unanswered;
    return StreamReady(held, stream) ? Timing::Answered : Timing::Gone;
}

PulseBackend::Connection PulseBackend::ConnectionOf(bool ready, bool good) {
    if (ready)
        return Connection::Ready;
    return good ? Connection::Connecting : Connection::Failed;
}

bool PulseBackend::AwaitReady(const LoopLock& held, const std::function<Connection()>& connection,
                              std::string* error, bool* answered) {
    const bool settled = Wait(
        held, [&] { return connection() != Connection::Connecting; }, kAnswerLimit);
    if (connection() == Connection::Ready)
        return true;
    *error = settled ? pa_strerror(pa_context_errno(m_context)) : "the audio server did not answer";
    if (answered)
        *answered = settled;
    return false;
}

bool PulseBackend::EnsureContext(const LoopLock& held, std::string* error) {
    if (m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return true;
    DropContext(held); // failed, or still not ready after a bounded wait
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
        DropContext(held);
        return false;
    }
    const auto connection = [this] {
        const pa_context_state_t state = pa_context_get_state(m_context);
        return ConnectionOf(state == PA_CONTEXT_READY, PA_CONTEXT_IS_GOOD(state));
    };
    if (!AwaitReady(held, connection, error, nullptr)) {
        DropContext(held);
        return false;
    }
    ServerAnswer info{this};
    pa_operation* asked = pa_context_get_server_info(m_context, OnServerInfo, &info);
    if (!asked || !Await(held, asked, [&info] { return info.done; })) {
        *error = "the audio server did not answer";
        DropContext(held);
        return false;
    }
    m_onPipeWire = info.pipeWire;
    pa_context_set_subscribe_callback(m_context, OnEvent, this);
    Unref(held, pa_context_subscribe(m_context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
    return true;
}

void PulseBackend::DropContext(const LoopLock& /*held*/) {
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
    const LoopLock lock(m_loop);
    if (!EnsureContext(lock, error))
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
    const pa_usec_t latency = m_onPipeWire ? kPipeWireLatencyUsec : kPulseAudioLatencyUsec;
    buffer.tlength =
        static_cast<std::uint32_t>(pa_usec_to_bytes(2 * kRequestUsec + 2 * latency, &spec));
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
        CloseStream(lock, stream);
        return nullptr;
    }
    const auto connection = [stream] {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        return ConnectionOf(state == PA_STREAM_READY, PA_STREAM_IS_GOOD(state));
    };
    bool answered = true;
    if (!AwaitReady(lock, connection, error, &answered)) {
        CloseStream(lock, stream);
        if (!answered)
            DropContext(lock);
        return nullptr;
    }
    auto output = std::make_unique<PulseOutput>(*this, stream, rate, channels);
    m_outputs.insert(output.get());
    if (!m_volumeSet) // learn the volume the server gave it
        QueryVolume(lock, m_context, pa_stream_get_index(stream));
    return output;
}

void PulseBackend::Forget(const LoopLock& /*held*/, PulseOutput* output) {
    m_outputs.erase(output);
}

void PulseBackend::ApplyVolume(const LoopLock& held, pa_stream* stream) {
    if (!m_context || !StreamReady(held, stream))
        return;
    pa_cvolume volume;
    pa_cvolume_set(&volume, pa_stream_get_sample_spec(stream)->channels, m_volume);
    Unref(held, pa_context_set_sink_input_volume(m_context, pa_stream_get_index(stream), &volume,
                                                 nullptr, nullptr));
}

void PulseBackend::SetVolume(double volume) {
    const LoopLock lock(m_loop);
    // The device's volume is the samples' factor; the server's scale is the cube root of it.
    m_volume = pa_sw_volume_from_linear(std::clamp(volume, 0.0, 1.0));
    m_volumeSet = true;
    ++m_volumeSets;
    for (PulseOutput* output : m_outputs)
        ApplyVolume(lock, output->m_stream);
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
    const LoopLock held(backend->m_loop);
    const bool ours =
        std::any_of(backend->m_outputs.begin(), backend->m_outputs.end(), [&](PulseOutput* output) {
            return StreamReady(held, output->m_stream) &&
                   pa_stream_get_index(output->m_stream) == index;
        });
    if (ours)
        backend->QueryVolume(held, context, index);
}

// Loop thread: a volume other than the one set was set by someone else (the mixer, or the
// server restoring the application's volume); every stream follows, and the device is told.
// The answers come in the order of the questions; each remembers which volume set it follows.
void PulseBackend::QueryVolume(const LoopLock& held, pa_context* context, std::uint32_t index) {
    m_volumeQueries.push_back(m_volumeSets);
    Unref(held, pa_context_get_sink_input_info(context, index, OnSinkInputInfo, this));
}

void PulseBackend::OnSinkInputInfo(pa_context* /*context*/, const pa_sink_input_info* info,
                                   int last, void* self) {
    auto* backend = static_cast<PulseBackend*>(self);
    const LoopLock held(backend->m_loop);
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
        if (StreamReady(held, output->m_stream) &&
            pa_stream_get_index(output->m_stream) != info->index)
            backend->ApplyVolume(held, output->m_stream);
    }
    if (backend->m_events.volumeChanged)
        backend->m_events.volumeChanged(std::min(1.0, pa_sw_volume_to_linear(volume)));
}
