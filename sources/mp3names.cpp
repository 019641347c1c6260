#include "mp3names.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace mp3names {

namespace {

// The listing pattern on the raw name: ends in ".mp3" in any letter case.
bool BytesMatchMp3(std::string_view name) {
    if (name.size() < 4)
        return false;
    const std::string_view tail = name.substr(name.size() - 4);
    return tail[0] == '.' && (tail[1] | 0x20) == 'm' && (tail[2] | 0x20) == 'p' && tail[3] == '3';
}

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

// The names of one listing, kept in two arenas so that a large folder costs few allocations:
// the raw bytes, and the order key, the case-folded name as UTF-8, so that plain byte
// comparison orders names without regard to case. ASCII names are folded byte by byte.
class NameArena {
public:
    struct Item {
        size_t raw, rawLength, key, keyLength;
    };

    void Add(std::string_view raw) {
        Item item{m_raw.size(), raw.size(), m_keys.size(), 0};
        m_raw.append(raw);
        const bool ascii = std::all_of(raw.begin(), raw.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii) {
            for (char c : raw)
                m_keys.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
        } else {
            m_keys.append(Decode(raw).toCaseFolded().toStdString());
        }
        item.keyLength = m_keys.size() - item.key;
        m_items.push_back(item);
    }

    // Name order: the key first; the raw bytes break ties, so that the order never depends on
    // the listing's.
    void Sort() {
        std::sort(m_items.begin(), m_items.end(), [this](const Item& a, const Item& b) {
            if (const int byKey = Key(a).compare(Key(b)); byKey != 0)
                return byKey < 0;
            return Raw(a) < Raw(b);
        });
    }

    const std::vector<Item>& Items() const { return m_items; }
    std::string_view Raw(const Item& item) const {
        return {m_raw.data() + item.raw, item.rawLength};
    }

private:
    std::string_view Key(const Item& item) const {
        return {m_keys.data() + item.key, item.keyLength};
    }

    std::string m_raw;
    std::string m_keys;
    std::vector<Item> m_items;
};

// Closes the listing on every way out.
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

bool HasMp3Extension(const QByteArray& path) {
    const qsizetype dot = path.lastIndexOf('.');
    if (dot < 0)
        return false;
    return path.sliced(dot + 1).compare("mp3", Qt::CaseInsensitive) == 0;
}

QByteArray FileNameOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.sliced(slash + 1);
}

QList<FolderEntry> ScanFolder(const QByteArray& folder) {
    if (folder.isEmpty())
        return {};
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.constData()));
    if (!dir)
        return {};
    const int folderFd = dirfd(dir.get());
    NameArena names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view raw(entry->d_name);
        if (BytesMatchMp3(raw) && IsFileEntry(folderFd, *entry))
            names.Add(raw);
    }
    names.Sort();
    const QByteArray prefix = folder + '/';
    QList<FolderEntry> entries;
    entries.reserve(static_cast<qsizetype>(names.Items().size()));
    for (const auto& item : names.Items()) {
        const std::string_view raw = names.Raw(item);
        QByteArray name(raw.data(), static_cast<qsizetype>(raw.size()));
        QByteArray path = prefix + name;
        entries.push_back({std::move(name), std::move(path)});
    }
    return entries;
}

} // namespace mp3names
