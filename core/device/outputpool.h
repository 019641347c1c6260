#pragma once

#include "audiooutput.h"

#include <chrono>
#include <memory>
#include <string>

// Hands audio outputs to the files that play and keeps the last one after them, so that the
// next play, the next track or a resume starts at once. A kept output is held. One whose held
// state costs nothing is kept for good; any other is closed after the linger the pool was made
// with.
//
// An output given back with the tail of an ended file goes on playing that tail: the next
// file of the same format queues its samples right behind it, so nothing is heard between
// the two. A file of another format gets a new output that starts once the tail has played.
// The tail has played when its time is up and, on an output that does not keep its queue when
// held, nothing of it is still queued. Once the tail has played, the output is held (a stream on
// the audio server just runs dry).
//
// An output found lost (the audio server went away) is closed, and the next output is opened
// on the server there then. Worker thread only.
class OutputPool {
public:
    using Clock = std::chrono::steady_clock;

    OutputPool(AudioBackend& backend, std::chrono::milliseconds linger)
        : m_backend(backend), m_linger(linger) {}

    // Keeps an output for this format ready; false (with the reason) when there is none.
    [[nodiscard]] bool Prepare(int rate, int channels, std::string* error);
    // An output for this format: the kept one (held, or still playing a tail), else a new
    // held one; null (with the reason) when there is none.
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
    // Whether the tail has played by now; may move its end later (m_tailEnd).
    bool TailPlayed(AudioOutput& tail, Clock::time_point now);
    // Sleeps until the tail has played: a short, known time, at most kLateTail past its end.
    void WaitForTail(AudioOutput& tail);
    void DropSpare();
    void Discard(std::unique_ptr<AudioOutput> lost);

    AudioBackend& m_backend;
    const std::chrono::milliseconds m_linger;
    std::unique_ptr<AudioOutput> m_spare;
    Clock::time_point m_spareSince;
    bool m_spareInTail = false;
    Clock::time_point m_tailEnd;
    Clock::time_point m_tailDeadline; // the latest the tail is waited for
};
