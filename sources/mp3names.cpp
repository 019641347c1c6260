#include "mp3names.h"

#include "asciitext.h"
#include "dirhandle.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace mp3names {

namespace {

// Directory entries that are files, or links to files; the entry's own type answers without a
// stat where the file system gives one.
bool IsFileEntry(int folderFd, const dirent& entry) {
    if (entry.d_type == DT_REG)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat info {};
    return fstatat(folderFd, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

QString Decode(std::string_view raw) {
    return QFile::decodeName(QByteArray(raw.data(), static_cast<qsizetype>(raw.size())));
}

// The names of one listing, kept in two arenas so that a large folder costs few allocations and
// little memory: the raw bytes, each zero-terminated (which a caller may keep: KeepNames), and
// for names that are not ASCII the order key, the case-folded name as UTF-8, zero-terminated
// too. Plain byte comparison of keys orders names without regard to case; an ASCII name's key
// is its bytes with A-Z lowered, made during the comparison instead of stored. A name is two
// offsets, so that the order of 100,000 names costs 0.8 MB while they are sorted.
class NameArena {
public:
    // Offsets in the arenas; a key offset of kAsciiKey marks an ASCII name.
    struct Item {
        uint32_t raw, key;
    };

    void Add(std::string_view raw) {
        Item item{static_cast<uint32_t>(m_raw.size()), kAsciiKey};
        m_raw.append(raw.data(), static_cast<qsizetype>(raw.size()));
        m_raw.append('\0');
        const bool ascii = std::all_of(raw.begin(), raw.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii) {
            item.key = static_cast<uint32_t>(m_keys.size());
            m_keys.append(Decode(raw).toCaseFolded().toStdString());
            m_keys.push_back('\0');
        }
        m_items.push_back(item);
    }

    // Name order: the key first; the raw bytes break ties, so that the order never depends on
    // the listing's.
    void Sort() {
        std::sort(m_items.begin(), m_items.end(), [this](const Item& a, const Item& b) {
            if (const int byKey = CompareKeys(a, b); byKey != 0)
                return byKey < 0;
            return std::strcmp(RawText(a), RawText(b)) < 0;
        });
    }

    const std::vector<Item>& Items() const { return m_items; }
    // The raw names' bytes, which the views Raw() gives are of.
    const QByteArray& Storage() {
        m_raw.squeeze();
        return m_raw;
    }
    std::string_view Raw(const Item& item) const { return RawText(item); }

private:
    static constexpr uint32_t kAsciiKey = UINT32_MAX;

    const char* RawText(const Item& item) const { return m_raw.constData() + item.raw; }
    const char* KeyText(const Item& item) const {
        return item.key == kAsciiKey ? RawText(item) : m_keys.data() + item.key;
    }

    // Byte comparison of the two keys, lowering ASCII names on the way; a key that is the
    // start of the other comes first (its terminating zero is the smaller byte).
    int CompareKeys(const Item& a, const Item& b) const {
        const char* keyA = KeyText(a);
        const char* keyB = KeyText(b);
        const bool lowerA = a.key == kAsciiKey;
        const bool lowerB = b.key == kAsciiKey;
        for (;; ++keyA, ++keyB) {
            const auto ca = static_cast<unsigned char>(lowerA ? asciitext::Lower(*keyA) : *keyA);
            const auto cb = static_cast<unsigned char>(lowerB ? asciitext::Lower(*keyB) : *keyB);
            if (ca != cb)
                return ca < cb ? -1 : 1;
            if (ca == 0)
                return 0;
        }
    }

    QByteArray m_raw;
    std::string m_keys;
    std::vector<Item> m_items;
};

} // namespace

bool HasMp3Extension(QByteArrayView path) {
    // The text after the last "." is "mp3" exactly when the path ends in ".mp3".
    return asciitext::EndsWithNoCase(
        std::string_view(path.data(), static_cast<std::size_t>(path.size())), ".mp3");
}

QByteArray FileNameOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.sliced(slash + 1);
}

namespace {

constexpr int kProgressEvery = 256; // entries read between two progress calls

// Directory entries that are folders, or links to folders.
bool IsFolderEntry(int folderFd, const dirent& entry) {
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat info {};
    return fstatat(folderFd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

// Visits the names in name order with folder + "/" + name.
void VisitSorted(const QByteArray& folder, NameArena& names, const Visitor& visit) {
    names.Sort();
    // One buffer for every path: the folder and "/" stay, the name after them changes.
    QByteArray path = folder + '/';
    const qsizetype prefixLength = path.size();
    for (const auto& item : names.Items()) {
        const std::string_view raw = names.Raw(item);
        path.truncate(prefixLength);
        path.append(raw.data(), static_cast<qsizetype>(raw.size()));
        visit(QByteArrayView(raw.data(), static_cast<qsizetype>(raw.size())), path);
    }
}

} // namespace

void VisitFolder(const QByteArray& folder, const Visitor& visit,
                 const std::function<void()>& progress, const KeepNames& keep) {
    ListFolder(folder, {visit, {}, {}, progress, keep});
}

void ListFolder(const QByteArray& folder, const FolderVisit& visit) {
    if (folder.isEmpty())
        return;
    const dirhandle::DirHandle dir = dirhandle::Open(folder);
    if (!dir)
        return;
    const int folderFd = dirfd(dir.get());
    if (visit.enter) {
        struct stat info {};
        if (fstat(folderFd, &info) != 0 || !visit.enter(info.st_dev, info.st_ino))
            return;
    }
    NameArena files;
    NameArena subfolders;
    int read = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (visit.progress && ++read % kProgressEvery == 0)
            visit.progress();
        const std::string_view raw(entry->d_name);
        if (HasMp3Extension(QByteArrayView(raw.data(), static_cast<qsizetype>(raw.size()))) &&
            IsFileEntry(folderFd, *entry))
            files.Add(raw);
        // "." and ".." are hidden names too.
        else if (visit.subfolders && !raw.starts_with('.') && IsFolderEntry(folderFd, *entry))
            subfolders.Add(raw);
    }
    if (visit.keep && !files.Items().empty())
        visit.keep(files.Storage());
    VisitSorted(folder, files, visit.files);
    if (visit.subfolders)
        VisitSorted(folder, subfolders, visit.subfolders);
}

} // namespace mp3names
