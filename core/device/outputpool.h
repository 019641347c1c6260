#pragma once

#include "audiooutput.h"

#include <chrono>
#include <memory>
#include <string>

// Hands audio outputs to the files that play and keeps the last one for a while after them.
// Opening an SDL output is quick, but closing one that has played waits for the sound server
// to ask for more data, which can take seconds; keeping the output lets the next play, the
// next track or a resume start at once. An output left unused for kLinger is closed.
// Worker thread only.
class OutputPool {
public:
    static constexpr std::chrono::seconds kLinger{5};

    explicit OutputPool(AudioSystem& audio) : m_audio(audio) {}

    // A paused output for this format: the kept one if it matches, else a new one; null
    // (with the reason) when SDL has none.
    std::unique_ptr<AudioOutput> Take(int rate, int channels, std::string* error);
    // Takes an output back, paused and emptied, and keeps it.
    void Give(std::unique_ptr<AudioOutput> output);
    // Closes the kept output once it has lingered; returns when to call again (0: never).
    std::chrono::milliseconds Expire();
    void Clear() { m_spare.reset(); }

private:
    AudioSystem& m_audio;
    std::unique_ptr<AudioOutput> m_spare;
    std::chrono::steady_clock::time_point m_spareSince;
};
