#pragma once

#include "audiooutput.h"

#include <chrono>
#include <memory>
#include <string>

// Hands audio outputs to the files that play and keeps the last one for a while after them.
// Opening an SDL output is quick, but closing one that has played waits for the sound server
// to ask for more data, which can take seconds; keeping the output lets the next play, the
// next track or a resume start at once. A kept output is held (it feeds nothing and wakes
// nothing) and is closed after the linger the pool was made with.
//
// An output given back with the tail of an ended file goes on playing that tail: the next
// file of the same format queues its samples right behind it, so nothing is heard between
// the two. Once the tail has played, the output is held.
//
// An output found lost (the audio server went away) is closed, and once none is open the
// audio system is released, so that the next output is opened on the server there now.
// Worker thread only.
class OutputPool {
public:
    using Clock = std::chrono::steady_clock;

    OutputPool(AudioSystem& audio, std::chrono::milliseconds linger)
        : m_audio(audio), m_linger(linger) {}

    // Keeps an output for this format ready; false (with the reason) when SDL has none.
    [[nodiscard]] bool Prepare(int rate, int channels, std::string* error);
    // An output for this format: the kept one (held, or still playing a tail), else a new
    // held one; null (with the reason) when SDL has none.
    std::unique_ptr<AudioOutput> Take(int rate, int channels, std::string* error);
    // Takes an output back, holds and empties it, and keeps it.
    void Give(std::unique_ptr<AudioOutput> output);
    // Takes back an output that plays a tail until tailEnd, and keeps it.
    void GiveTail(std::unique_ptr<AudioOutput> output, Clock::time_point tailEnd);
    // Holds a tail that has played and closes the kept output once it has lingered; returns
    // when to call again (0: never).
    std::chrono::milliseconds Expire();
    // Closes the kept output, after the tail it plays.
    void Clear();

private:
    std::unique_ptr<AudioOutput> OpenOutput(int rate, int channels, std::string* error);
    void DropSpare();
    void Discard(std::unique_ptr<AudioOutput> lost);

    AudioSystem& m_audio;
    const std::chrono::milliseconds m_linger;
    std::unique_ptr<AudioOutput> m_spare;
    Clock::time_point m_spareSince;
    bool m_spareInTail = false;
    Clock::time_point m_tailEnd;
};
