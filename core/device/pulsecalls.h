#pragma once

// What the libpulse backend and its outputs share: the queue's length, the loop's lock and a few
// calls on streams and operations. Only pulsebackend.cpp and pulseoutput.cpp include it.
#include <pulse/pulseaudio.h>

#include <chrono>

class PulseBackend;

namespace pulsecalls {

// What the worker keeps queued on the server: it is topped up when a second is left, and the
// server asks for more only once that much has played, so that the process wakes seldom while
// playing. A pause corks and a stop flushes, so its length delays neither.
constexpr std::chrono::milliseconds kTarget{3000};
constexpr std::chrono::milliseconds kRefill{1000};

// The loop's lock for a scope, and the token that says it is held: every function that needs
// the lock takes one. Callbacks run with the lock already held on the loop's own thread; a
// token made there takes nothing.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop)
        : m_loop(pa_threaded_mainloop_in_thread(loop) ? nullptr : loop) {
        if (m_loop) {
            pa_threaded_mainloop_lock(m_loop);
            ++t_taken;
        }
    }
    ~LoopLock() {
        if (m_loop) {
            --t_taken;
            pa_threaded_mainloop_unlock(m_loop);
        }
    }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

    bool OnLoopThread() const { return m_loop == nullptr; }
    // How many tokens of this thread hold a loop's lock. The lock is recursive, and a wait for
    // the server lets go of one level only: with two, the loop could not run its callbacks.
    static int TakenOnThisThread() { return t_taken; }

private:
    pa_threaded_mainloop* m_loop;
    static inline thread_local int t_taken = 0;
};

// Waits for an answer of the server: done once its callback ran.
struct Answer {
    PulseBackend* backend;
    bool done = false;
};

inline void Unref(const LoopLock& /*held*/, pa_operation* operation) {
    if (operation)
        pa_operation_unref(operation);
}

inline bool StreamReady(const LoopLock& /*held*/, pa_stream* stream) {
    return stream && pa_stream_get_state(stream) == PA_STREAM_READY;
}

inline void CloseStream(const LoopLock& held, pa_stream* stream) {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    if (StreamReady(held, stream))
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

} // namespace pulsecalls
