#pragma once

#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

struct fuse_session;

// A FUSE file system of the test's own, mounted on a temporary folder, that serves files from
// memory and holds back, on command, every read of a file that reaches a given byte, or every
// lookup of a name and every request for its attributes: a file system that has stopped
// answering. A held request is answered by Release, or after a minute in any case: a thread of this
// process left in a read that nobody answers could not even be killed. Needs /dev/fuse and the
// right to mount (root).
class StallingFs {
public:
    StallingFs();
    // Answers every held read, waits for the files to be closed and unmounts.
    ~StallingFs();
    StallingFs(const StallingFs&) = delete;
    StallingFs& operator=(const StallingFs&) = delete;

    // Whether the file system is mounted; the reason when it is not.
    bool Mounted() const { return m_session != nullptr; }
    const std::string& Failure() const { return m_failure; }

    // Serves the bytes of the file at source under this name; its path in the mount.
    std::string AddCopy(const std::string& name, const std::string& source);
    // Holds back the reads of the file that start in [from, to) (to -1: the end) and serves
    // the bytes before from.
    void StallFrom(const std::string& name, off_t from, off_t to = -1);
    // Holds back every lookup of the name and every request for the attributes of its file,
    // as a dead mount does to stat(); the name need not have been added.
    void StallLookups(const std::string& name);
    // Answers every held request and holds back no more.
    void Release();

    // How many descriptors of the file are open, and how many of its reads are held back.
    int OpenCount(const std::string& name) const;
    int HeldReads(const std::string& name) const;
    // How many lookups and attribute requests of the name are held back.
    int HeldLookups(const std::string& name) const;

private:
    struct File {
        std::string name;
        std::vector<char> bytes;
        off_t stallFrom = -1; // -1: every read is answered
        off_t stallTo = -1;   // -1: the end
        int opens = 0;
        int held = 0;
    };
    struct HeldRead {
        void* request; // fuse_req_t
        std::uint64_t inode;
        std::size_t size;
        off_t offset;
    };
    // A held lookup (of name) or attribute request (of inode).
    struct HeldLookup {
        void* request; // fuse_req_t
        std::string name;
        std::uint64_t inode; // 0 for a lookup
    };
    friend struct StallingFsOps; // the file system's callbacks

    void Serve(); // the loop of the file system's thread
    File* FileOf(std::uint64_t inode);
    void Answer(const HeldRead& read);
    void Answer(const HeldLookup& lookup);

    QTemporaryDir m_dir;
    std::string m_failure;
    mutable std::mutex m_mutex;            // guards m_files, the held requests and m_closing
    std::map<std::uint64_t, File> m_files; // by inode, from 2
    std::vector<HeldRead> m_held;
    std::vector<std::string> m_stalledNames;
    std::vector<HeldLookup> m_heldLookups;
    bool m_closing = false;
    std::condition_variable m_closingChanged;
    fuse_session* m_session = nullptr;
    std::atomic<bool> m_serving{true};
    std::thread m_loop;
    std::thread m_lastResort; // answers the held reads after a minute
};
