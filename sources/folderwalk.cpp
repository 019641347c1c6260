#include "folderwalk.h"

#include <set>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace folderwalk {

namespace {

class Walker {
public:
    Walker(const mp3names::Visitor& visit, const std::function<bool()>& progress)
        : m_visit(visit), m_progress(progress) {}

    // False when the folder cannot be looked up or was read before.
    bool FirstVisit(const QByteArray& folder) {
        struct stat info {};
        if (::stat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
        return m_seen.emplace(info.st_dev, info.st_ino).second;
    }

    // Depth first; the subfolders of one level are kept while their own subfolders are walked.
    void Recurse(const QByteArray& folder) {
        ListFiles(folder);
        if (!Progress())
            return;
        std::vector<QByteArray> subfolders;
        mp3names::VisitSubfolders(
            folder,
            [&](QByteArrayView, QByteArrayView path) { subfolders.push_back(path.toByteArray()); },
            [this] { Progress(); });
        for (const QByteArray& subfolder : subfolders) {
            if (m_stopped || !Progress())
                return;
            if (FirstVisit(subfolder))
                Recurse(subfolder);
        }
    }

    void ListFiles(const QByteArray& folder) {
        mp3names::VisitFolder(folder, m_visit, [this] { Progress(); });
    }

    bool Progress() {
        if (m_progress && !m_stopped && !m_progress())
            m_stopped = true;
        return !m_stopped;
    }

    bool Stopped() const { return m_stopped; }

private:
    const mp3names::Visitor& m_visit;
    const std::function<bool()>& m_progress;
    std::set<std::pair<dev_t, ino_t>> m_seen;
    bool m_stopped = false;
};

} // namespace

bool Walk(const QByteArray& folder, Depth depth, const mp3names::Visitor& visit,
          const std::function<bool()>& progress) {
    Walker walker(visit, progress);
    if (depth == Depth::OneLevel) {
        walker.ListFiles(folder);
        walker.Progress();
    } else if (walker.FirstVisit(folder)) {
        walker.Recurse(folder);
    }
    return !walker.Stopped();
}

} // namespace folderwalk
