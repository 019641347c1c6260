#pragma once

#include <chrono>
#include <functional>

// The tests' waits on the GUI thread's event loop, for what other threads, servers and posted
// events bring about.

// Runs the event loop, with a short pause between passes, until condition holds; whether it held
// before timeout ran out. The default is generous, for a busy machine.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Runs the event loop for about time, for what must not happen in that time.
void RunEventsFor(std::chrono::milliseconds time);
