/*
 * Serves files from memory through libfuse's low-level interface and, for chosen names and byte
 * ranges, keeps a request instead of replying, so that its caller blocks. Serve takes the kernel's
 * requests on the loop thread and passes them to the callbacks of StallingFsOps, which under
 * m_mutex either answer or put the request into m_held or m_heldLookups. The test's calls change
 * the same state under the same mutex, and Release empties both lists through Answer. StallFrom
 * works only on files already added by AddCopy. The destructor depends on its order: release, wait
 * for the closes, end the loop, unmount.
 */
#include "stallingfs_support.h"

// libfuse's header chooses its interface by this macro, so it has to stand before the include.
#define FUSE_USE_VERSION 35
#include <fuse_lowlevel.h>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

constexpr double kCacheSeconds = 3600; // names and sizes never change while mounted
// Counted from the construction of the file system, not from the moment a request is held.
constexpr std::chrono::minutes kLongestStall{1};

} // namespace

// The callbacks run on the file system's own loop thread.
struct StallingFsOps {
    // The user data is the `this` that the constructor gave to fuse_session_new.
    static StallingFs& Self(fuse_req_t request) {
        return *static_cast<StallingFs*>(fuse_req_userdata(request));
    }

    // A null file stands for the root folder. The modes grant reading only, and no write callback
    // is set.
    static struct stat Attributes(std::uint64_t inode, const StallingFs::File* file) {
        struct stat attributes {};
        attributes.st_ino = inode;
        if (file) {
            attributes.st_mode = S_IFREG | 0444;
            attributes.st_nlink = 1;
            attributes.st_size = static_cast<off_t>(file->bytes.size());
        } else {
            attributes.st_mode = S_IFDIR | 0555;
            attributes.st_nlink = 2;
        }
        return attributes;
    }

    // The caller holds m_mutex.
    static bool Stalled(const StallingFs& fs, const std::string& name) {
        return std::find(fs.m_stalledNames.begin(), fs.m_stalledNames.end(), name) !=
               fs.m_stalledNames.end();
    }

    static void Lookup(fuse_req_t request, fuse_ino_t parent, const char* name) {
        StallingFs& fs = Self(request);
        std::lock_guard guard(fs.m_mutex);
        if (parent == FUSE_ROOT_ID && Stalled(fs, name)) {
            // Returning without a reply is what blocks the caller: the request stays valid until
            // it is answered. Inode 0 marks it as a lookup for Answer.
            fs.m_heldLookups.push_back({request, name, 0});
            return;
        }
        // Only the root has entries. Under any other parent the name is emptied, which Answer
        // turns into ENOENT.
        fs.Answer(StallingFs::HeldLookup{request, parent == FUSE_ROOT_ID ? name : "", 0});
    }

    static void GetAttr(fuse_req_t request, fuse_ino_t inode, fuse_file_info* /*info*/) {
        StallingFs& fs = Self(request);
        std::lock_guard guard(fs.m_mutex);
        const StallingFs::File* file = fs.FileOf(inode);
        // The root has no File, so its own attributes are never held, even while names in it are.
        if (file && Stalled(fs, file->name)) {
            // The name is kept along with the inode, so that HeldLookups counts this request too.
            fs.m_heldLookups.push_back({request, file->name, inode});
            return;
        }
        fs.Answer(StallingFs::HeldLookup{request, "", inode});
    }

    static void Open(fuse_req_t request, fuse_ino_t inode, fuse_file_info* info) {
        StallingFs& fs = Self(request);
        std::lock_guard guard(fs.m_mutex);
        StallingFs::File* file = fs.FileOf(inode);
        if (!file) {
            fuse_reply_err(request, ENOENT);
            return;
        }
        // Taken back in Release below, which the kernel asks for once the last descriptor of this
        // open is closed. The destructor waits for the count to reach 0.
        ++file->opens;
        info->direct_io = 1; // every read comes here: no page cache, no read-ahead of the kernel
        fuse_reply_open(request, info);
    }

    // With a stall from 1000 to 3000, a read of 1000 bytes at 600 is cut to the 400 bytes before
    // the stall, the next one at 1000 is held, and one at 3000 is answered in full. What decides
    // is where a read starts, so one at 2999 is held as well.
    static void Read(fuse_req_t request, fuse_ino_t inode, std::size_t size, off_t offset,
                     fuse_file_info* /*info*/) {
        StallingFs& fs = Self(request);
        std::lock_guard guard(fs.m_mutex);
        StallingFs::File* file = fs.FileOf(inode);
        if (!file) {
            fuse_reply_err(request, EIO);
            return;
        }
        StallingFs::HeldRead read{request, inode, size, offset};
        const bool beforeEnd = file->stallTo < 0 || offset < file->stallTo;
        if (file->stallFrom >= 0 && beforeEnd &&
            offset + static_cast<off_t>(size) > file->stallFrom) {
            if (offset >= file->stallFrom) {
                ++file->held;
                fs.m_held.push_back(read);
                return;
            }
            // A short reply is passed on as a short read only because Open set direct_io;
            // otherwise the kernel would fill the missing bytes with zeros.
            read.size = static_cast<std::size_t>(file->stallFrom - offset); // up to the stall
        }
        fs.Answer(read);
    }

    // The kernel's notice that an open file is finished with, not the Release that answers held
    // requests.
    static void Release(fuse_req_t request, fuse_ino_t inode, fuse_file_info* /*info*/) {
        StallingFs& fs = Self(request);
        {
            std::lock_guard guard(fs.m_mutex);
            if (StallingFs::File* file = fs.FileOf(inode))
                --file->opens;
        }
        fuse_reply_err(request, 0);
    }
};

// A failure leaves m_session null and the reason in m_failure. The threads start only once the
// mount stands, so a failed object has nothing to join.
StallingFs::StallingFs() {
    if (!m_dir.isValid()) {
        m_failure = "no temporary folder";
        return;
    }
    fuse_lowlevel_ops ops{};
    ops.lookup = &StallingFsOps::Lookup;
    ops.getattr = &StallingFsOps::GetAttr;
    ops.open = &StallingFsOps::Open;
    ops.read = &StallingFsOps::Read;
    ops.release = &StallingFsOps::Release;
    // libfuse's argument list takes writable strings, hence an array and not a pointer to a
    // literal.
    char program[] = "lumbra-test-fs";
    char* argv[] = {program, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, argv);
    fuse_session* session = fuse_session_new(&args, &ops, sizeof(ops), this);
    fuse_opt_free_args(&args); // the session keeps what it needs
    if (!session) {
        m_failure = "fuse_session_new failed";
        return;
    }
    if (fuse_session_mount(session, QFile::encodeName(m_dir.path()).constData()) != 0) {
        m_failure = "cannot mount (is /dev/fuse there, and may this user mount?)";
        fuse_session_destroy(session);
        return;
    }
    // Set before the loop thread starts, since Serve reads it without a lock.
    m_session = session;
    m_loop = std::thread([this] { Serve(); });
    m_lastResort = std::thread([this] {
        std::unique_lock lock(m_mutex);
        if (!m_closingChanged.wait_for(lock, kLongestStall, [this] { return m_closing; })) {
            // Release locks m_mutex itself, and the mutex is not recursive: calling it with the
            // lock held would hang.
            lock.unlock();
            Release();
        }
    });
}

StallingFs::~StallingFs() {
    if (!m_session)
        return;
    {
        // Changed under the mutex, so that the notice cannot fall between the last-resort thread's
        // look at m_closing and its going to sleep.
        std::lock_guard guard(m_mutex);
        m_closing = true;
    }
    m_closingChanged.notify_all();
    m_lastResort.join();
    Release();
    // The device's readers close their files by themselves once their reads are answered.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The loop thread must still be serving here, because the closes that bring the counts to 0
    // reach it as requests. The deadline keeps a file that is never closed from blocking the test
    // for good.
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard guard(m_mutex);
            if (std::all_of(m_files.begin(), m_files.end(),
                            [](const auto& file) { return file.second.opens == 0; }))
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The loop ends by itself within a tenth of a second, whatever is still open on the mount;
    // only then is the device closed, not under the loop's read. Closing it ends the connection:
    // whatever still waits on the mount then fails.
    m_serving = false;
    m_loop.join();
    ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    fuse_session_unmount(m_session);
    fuse_session_destroy(m_session);
}

// The file system's thread: takes requests while m_serving holds, and looks at it every tenth
// of a second. libfuse's own loop could only be ended by the kernel ending the connection, which
// a detached mount does once every file on it is closed; a request that comes once its session
// is told to exit is taken and dropped unanswered, and its caller waits for good.
void StallingFs::Serve() {
    // Starts empty; libfuse allocates its memory on the first receive and uses it again for later
    // ones.
    fuse_buf buffer{};
    while (m_serving) {
        pollfd device{fuse_session_fd(m_session), POLLIN, 0};
        const int ready = ::poll(&device, 1, 100);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        if (ready < 0 || (device.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            break; // the connection has ended
        const int received = fuse_session_receive_buf(m_session, &buffer);
        // libfuse returns errors as negative errno values. These two mean that no request was
        // taken, so the loop goes round again.
        if (received == -EINTR || received == -EAGAIN)
            continue;
        if (received <= 0)
            break;
        // Runs the callback on this thread. One that waited in place would stop the whole mount,
        // so a stall stores its request and returns.
        fuse_session_process_buf(m_session, &buffer);
    }
    std::free(buffer.mem); // libfuse's, allocated with malloc
}

// A source that cannot be opened gives an empty file and no error. A name added twice makes two
// files, and a lookup finds the one with the lower inode.
std::string StallingFs::AddCopy(const std::string& name, const std::string& source) {
    QFile input(QString::fromStdString(source));
    File file;
    file.name = name;
    if (input.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = input.readAll();
        file.bytes.assign(bytes.begin(), bytes.end());
    }
    std::lock_guard guard(m_mutex);
    // The first file gets 2, the next 3: 1 is the root and 0 marks a lookup. Numbers stay unique
    // because no file is ever removed.
    const std::uint64_t inode = m_files.size() + 2;
    m_files.emplace(inode, std::move(file));
    return m_dir.path().toStdString() + "/" + name;
}

// Applies to reads that arrive from now on; those already held stay held until Release. A name
// that was not added is ignored.
void StallingFs::StallFrom(const std::string& name, off_t from, off_t to) {
    std::lock_guard guard(m_mutex);
    for (auto& [inode, file] : m_files) {
        if (file.name == name) {
            file.stallFrom = from;
            file.stallTo = to;
        }
    }
}

// Comes in time only before the name is first used: once answered, it may stay in the kernel's
// cache for kCacheSeconds and not be asked for again.
void StallingFs::StallLookups(const std::string& name) {
    std::lock_guard guard(m_mutex);
    m_stalledNames.push_back(name);
}

// One lock covers lifting the stalls and emptying the lists, so no callback can add a request in
// between that would be left behind.
void StallingFs::Release() {
    std::lock_guard guard(m_mutex);
    for (auto& [inode, file] : m_files)
        file.stallFrom = -1;
    m_stalledNames.clear();
    for (const HeldLookup& lookup : m_heldLookups)
        Answer(lookup);
    m_heldLookups.clear();
    for (const HeldRead& read : m_held) {
        if (File* file = FileOf(read.inode))
            --file->held;
        Answer(read);
    }
    m_held.clear();
}

// 0 also for a name that was never added.
int StallingFs::OpenCount(const std::string& name) const {
    std::lock_guard guard(m_mutex);
    for (const auto& [inode, file] : m_files) {
        if (file.name == name)
            return file.opens;
    }
    return 0;
}

int StallingFs::HeldReads(const std::string& name) const {
    std::lock_guard guard(m_mutex);
    for (const auto& [inode, file] : m_files) {
        if (file.name == name)
            return file.held;
    }
    return 0;
}

int StallingFs::HeldLookups(const std::string& name) const {
    std::lock_guard guard(m_mutex);
    return static_cast<int>(
        std::count_if(m_heldLookups.begin(), m_heldLookups.end(),
                      [&name](const HeldLookup& held) { return held.name == name; }));
}

// The caller holds m_mutex. The root has no entry either, so null alone does not mean an unknown
// inode.
StallingFs::File* StallingFs::FileOf(std::uint64_t inode) {
    const auto found = m_files.find(inode);
    return found == m_files.end() ? nullptr : &found->second;
}

// Under m_mutex.
void StallingFs::Answer(const HeldRead& read) {
    const auto request = static_cast<fuse_req_t>(read.request);
    const File* file = FileOf(read.inode);
    const auto size = static_cast<off_t>(file ? file->bytes.size() : 0);
    if (read.offset >= size) {
        // An empty reply is the end of the file to the reader.
        fuse_reply_buf(request, nullptr, 0);
        return;
    }
    // For a file of 10 bytes, a read of 4 at offset 8 gets 2. The check above keeps the difference
    // positive.
    const auto count = static_cast<std::size_t>(
        std::min<off_t>(static_cast<off_t>(read.size), size - read.offset));
    fuse_reply_buf(request, file->bytes.data() + read.offset, count);
}

// Under m_mutex. A lookup (inode 0) of a name in the root, or the attributes of an inode.
void StallingFs::Answer(const HeldLookup& lookup) {
    const auto request = static_cast<fuse_req_t>(lookup.request);
    if (lookup.inode == 0) {
        for (const auto& [inode, file] : m_files) {
            // The empty name that Lookup passes for a foreign parent must match nothing.
            if (!lookup.name.empty() && file.name == lookup.name) {
                fuse_entry_param entry{};
                entry.ino = inode;
                entry.attr = StallingFsOps::Attributes(inode, &file);
                entry.attr_timeout = kCacheSeconds;
                entry.entry_timeout = kCacheSeconds;
                fuse_reply_entry(request, &entry);
                return;
            }
        }
        fuse_reply_err(request, ENOENT);
        return;
    }
    const File* file = FileOf(lookup.inode);
    // Without a File only the root is valid; it gets the folder's attributes below.
    if (!file && lookup.inode != FUSE_ROOT_ID) {
        fuse_reply_err(request, ENOENT);
        return;
    }
    const struct stat attributes = StallingFsOps::Attributes(lookup.inode, file);
    fuse_reply_attr(request, &attributes, kCacheSeconds);
}
