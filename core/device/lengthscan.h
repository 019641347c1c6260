#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// The exact length of a file that no header tells, found by libmpg123 reading every frame
// header on a thread of its own, with a handle and a descriptor of its own, so that the decoder
// that plays the file keeps answering meanwhile. The frame index the scan builds comes with the
// length: handed to the playing decoder, its seeks need no reading ahead through the file.
//
// Threads: the owner (the device's worker) starts, polls and drops the scan. The thread is
// never waited for: dropped, the scan stops at its next read, and a read stuck in a file
// system that stalls ends the thread once it returns. found runs on the scan's thread when the
// result is ready, never after the scan was dropped.
class LengthScan {
public:
    struct Result {
        std::int64_t frames = -1;   // the decoded length; -1 when the scan failed
        std::vector<off_t> offsets; // libmpg123's frame index: where every step-th frame starts
        off_t step = 0;
    };

    LengthScan(const std::string& path, std::function<void()> found);
    ~LengthScan();
    LengthScan(const LengthScan&) = delete;
    LengthScan& operator=(const LengthScan&) = delete;

    // Once the scan has ended (successfully or not), its result, handed over once; null before.
    std::unique_ptr<Result> Take();

    // How many scans this process has started, for the tests.
    static int Started() { return s_started.load(); }

private:
    struct Shared;
    static void Scan(const std::shared_ptr<Shared>& shared, const std::string& path);

    std::shared_ptr<Shared> m_shared;
    static std::atomic<int> s_started;
};
