#include "outputpool.h"

#include <algorithm>

std::unique_ptr<AudioOutput> OutputPool::Take(int rate, int channels, std::string* error) {
    if (m_spare && m_spare->Rate() == rate && m_spare->Channels() == channels)
        return std::move(m_spare);
    m_spare.reset(); // some drivers offer only one output at a time
    if (!m_audio.Acquire(error))
        return nullptr;
    return AudioOutput::Open(rate, channels, error);
}

void OutputPool::Give(std::unique_ptr<AudioOutput> output) {
    if (!output)
        return;
    output->PauseAndClear();
    m_spare = std::move(output);
    m_spareSince = std::chrono::steady_clock::now();
}

std::chrono::milliseconds OutputPool::Expire() {
    if (!m_spare)
        return std::chrono::milliseconds(0);
    const auto idle = std::chrono::steady_clock::now() - m_spareSince;
    if (idle >= kLinger) {
        m_spare.reset();
        return std::chrono::milliseconds(0);
    }
    return std::max(std::chrono::milliseconds(1),
                    std::chrono::duration_cast<std::chrono::milliseconds>(kLinger - idle));
}
