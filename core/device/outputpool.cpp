#include "outputpool.h"

#include "devicelog.h"

#include <algorithm>
#include <thread>
#include <utility>

bool OutputPool::Prepare(int rate, int channels, std::string* error) {
    if (m_spare && m_spare->Lost())
        Discard(std::move(m_spare));
    if (m_spare && m_spare->Rate() == rate && m_spare->Channels() == channels)
        return true;
    // The new output opens while the old one still plays its tail: the audio server keeps a
    // stream throughout and starts the new one without waking its sink anew.
    std::unique_ptr<AudioOutput> replaced = std::move(m_spare);
    const bool replacedInTail = std::exchange(m_spareInTail, false);
    // No device's lock may be held while SDL's own is taken (closing takes them the other
    // way round); a held output has nothing queued, so it plays silence until it is closed.
    if (replaced)
        replaced->Resume();
    m_spare = OpenOutput(rate, channels, error);
    if (replaced && replacedInTail)
        std::this_thread::sleep_until(m_tailEnd); // a short, known time
    replaced.reset();
    if (!m_spare) // some drivers offer only one output at a time
        m_spare = OpenOutput(rate, channels, error);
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
    if (m_spare) { // no output closes while another is held
        output->Resume();
        m_spare.reset();
    }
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
    m_spareSince = tailEnd;
}

std::chrono::milliseconds OutputPool::Expire() {
    if (!m_spare)
        return std::chrono::milliseconds(0);
    const auto now = Clock::now();
    if (m_spareInTail) {
        if (now < m_tailEnd)
            return std::max(std::chrono::milliseconds(1),
                            std::chrono::ceil<std::chrono::milliseconds>(m_tailEnd - now));
        m_spare->Hold();
        m_spare->Clear();
        m_spareInTail = false;
    }
    const auto idle = now - m_spareSince;
    if (idle >= m_linger) {
        // Nothing is open afterwards: the audio system lets go of the audio server too, so the
        // next play connects to whatever server runs then (it may have restarted meanwhile, while
        // the held output could not notice) and no audio thread stays behind.
        m_spare.reset();
        if (AudioOutput::OpenCount() == 0)
            m_audio.Release();
        return std::chrono::milliseconds(0);
    }
    return std::max(std::chrono::milliseconds(1),
                    std::chrono::ceil<std::chrono::milliseconds>(m_linger - idle));
}

void OutputPool::Clear() {
    DropSpare();
}

std::unique_ptr<AudioOutput> OutputPool::OpenOutput(int rate, int channels, std::string* error) {
    if (!m_audio.Acquire(error))
        return nullptr;
    std::unique_ptr<AudioOutput> output = AudioOutput::Open(rate, channels, error);
    if (output || AudioOutput::OpenCount() != 0)
        return output;
    // The audio server may have gone away and come back since the audio system connected.
    m_audio.Release();
    if (!m_audio.Acquire(error))
        return nullptr;
    return AudioOutput::Open(rate, channels, error);
}

// Lets a tail play out (a short, known time) before the output is closed.
void OutputPool::DropSpare() {
    if (m_spare && m_spareInTail)
        std::this_thread::sleep_until(m_tailEnd);
    m_spareInTail = false;
    m_spare.reset();
}

void OutputPool::Discard(std::unique_ptr<AudioOutput> lost) {
    qCWarning(lcDevice, "the audio output was lost (the audio server went away or the device "
                        "was removed); the next play opens a new one");
    lost.reset();
    if (AudioOutput::OpenCount() == 0)
        m_audio.Release(); // the next output connects to the audio server anew
}
