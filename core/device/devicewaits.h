#pragma once

#include <chrono>

// How long the device waits: for the worker's answer to a command, and for a file system to
// open a file and give the first bytes of its music. The open's wait is the shorter, so that
// an open of a stalled file fails by itself before its command gives up on the worker.
struct DeviceWaits {
    std::chrono::milliseconds command{2000};
    std::chrono::milliseconds fileOpen{1500};
};
