#include "outputpool.h"

#include "devicelog.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace {

// How much later than its clock says a tail is waited for at most, while the output still
// holds some of it: SDL's thread plays late on a busy machine.
constexpr std::chrono::milliseconds kLateTail{500};

} // namespace

bool OutputPool::Prepare(int rate, int channels, std::string* error) {
    if (m_spare && m_spare->Lost())
        Discard(std::move(m_spare));
    if (m_spare && m_spare->Rate() == rate && m_spare->Channels() == channels)
        return true;
    std::unique_ptr<AudioOutput> replaced = std::move(m_spare);
    const bool replacedInTail = std::exchange(m_spareInTail, false);
    if (replaced && !replacedInTail)
        replaced.reset(); // some drivers offer only one output at a time
    // The new output opens while the old one still plays its tail: the audio server keeps a
    // stream throughout and starts the new one without waking its sink anew.
    m_spare = m_backend.Open(rate, channels, error);
    if (replaced && (!m_spare || !m_spare->StartAfter(replaced))) {
        WaitForTail(*replaced); // a short, known time
        replaced.reset();
        if (!m_spare && !m_backend.HeldOutputsAreFree())
            m_spare = m_backend.Open(rate, channels, error);
    }
    m_spareSince = Clock::now();
    if (!m_spare)
        return false;
    m_spare->Hold();
    return true;
}

std::unique_ptr<AudioOutput> OutputPool::Take(int rate, int channels, std::string* error) {
    if (!Prepare(rate, channels, error))
        return nullptr;
    m_spareInTail = false;
    return std::move(m_spare);
}

void OutputPool::Give(std::unique_ptr<AudioOutput> output) {
    if (!output)
        return;
    if (output->Lost()) {
        Discard(std::move(output));
        return;
    }
    m_spare.reset();
    output->Hold();
    output->Clear();
    m_spare = std::move(output);
    m_spareInTail = false;
    m_spareSince = Clock::now();
}

void OutputPool::GiveTail(std::unique_ptr<AudioOutput> output, Clock::time_point tailEnd) {
    if (!output)
        return;
    if (output->Lost()) {
        Discard(std::move(output));
        return;
    }
    m_spare = std::move(output);
    m_spareInTail = true;
    m_tailEnd = tailEnd;
    m_tailDeadline = tailEnd + kLateTail;
    m_spareSince = tailEnd;
}

// The clock gives the tail's end; an output that does not keep its queue when held says by
// what it still holds whether its thread has caught up, and a tail it still holds is given the
// time that part takes. Held or cut before that, the tail would lose its last frames.
bool OutputPool::TailPlayed(AudioOutput& tail, Clock::time_point now) {
    if (now < m_tailEnd)
        return false;
    if (tail.KeepsQueueWhenHeld() || tail.Lost() || now >= m_tailDeadline)
        return true;
    const std::int64_t left = tail.QueuedFrames();
    if (left <= 0)
        return true;
    const auto takes = std::chrono::milliseconds(
        (left + tail.BufferFrames()) * 1000 / std::max(1, tail.Rate()) + 1);
    m_tailEnd = std::min(now + takes, m_tailDeadline);
    return false;
}

void OutputPool::WaitForTail(AudioOutput& tail) {
    while (!TailPlayed(tail, Clock::now()))
        std::this_thread::sleep_until(m_tailEnd);
}

std::chrono::milliseconds OutputPool::Expire() {
    if (!m_spare)
        return std::chrono::milliseconds(0);
    const auto now = Clock::now();
    if (m_spareInTail) {
        if (!TailPlayed(*m_spare, now))
            return std::max(std::chrono::milliseconds(1),
                            std::chrono::ceil<std::chrono::milliseconds>(m_tailEnd - now));
        // The end of the tail is known only to about a millisecond: a stream on the audio server
        // is left to run dry by itself, as nothing more is written, rather than be cut.
        if (!m_spare->KeepsQueueWhenHeld()) {
            m_spare->Hold();
            m_spare->Clear();
        } else {
            // Nothing followed the tail: what the audio server still holds back of it plays
            // now. Not before: a play-out asked for while the next track is written behind the
            // tail costs PipeWire's server a block of silence at the join.
            m_spare->PlayOut();
        }
        m_spareInTail = false;
    }
    if (m_backend.HeldOutputsAreFree())
        return std::chrono::milliseconds(0);
    const auto idle = now - m_spareSince;
    if (idle >= m_linger) {
        // Nothing is open afterwards: the audio system lets go of the audio server too, so the
        // next play connects to whatever server runs then and no audio thread stays behind.
        m_spare.reset();
        m_backend.OutputsGone();
        return std::chrono::milliseconds(0);
    }
    return std::max(std::chrono::milliseconds(1),
                    std::chrono::ceil<std::chrono::milliseconds>(m_linger - idle));
}

void OutputPool::Clear() {
    DropSpare();
}

// Lets a tail play out (a short, known time) before the output is closed.
void OutputPool::DropSpare() {
    if (m_spare && m_spareInTail)
        WaitForTail(*m_spare);
    m_spareInTail = false;
    m_spare.reset();
}

void OutputPool::Discard(std::unique_ptr<AudioOutput> lost) {
    qCWarning(lcDevice, "the audio output was lost (the audio server went away, stopped answering "
                        "or removed the stream); the next play opens a new one");
    lost.reset();
    m_backend.OutputsGone(); // the next output connects to the audio server anew
}
