/*
 * Walks a folder for MP3 files by leaving each listing to mp3names and adding what a tree needs:
 * recursion, a set of folders already read and a stop flag. Files go straight to the caller's
 * visitor. A false answer from progress is kept in the Walker, so it ends the recursion at each
 * level on the way back up.
 */
#include "folderwalk.h"

#include <set>
#include <utility>
#include <vector>

namespace folderwalk {

namespace {

class Walker {
public:
    Walker(const mp3names::Visitor& visit, const std::function<bool()>& progress,
           const mp3names::KeepNames& keep)
        : m_visit(visit), m_progress(progress), m_keep(keep) {}

    // Depth first; the subfolders of one level are kept while their own subfolders are walked.
    // A folder read before (by device and inode, asked once it is open) is not read again.
    void Recurse(const QByteArray& folder) {
        std::vector<QByteArray> subfolders;
        mp3names::ListFolder(folder, {m_visit,
                                      [&subfolders](QByteArrayView, QByteArrayView path) {
                                          // The view is of a path buffer that the next name
                                          // overwrites, so the path is copied.
                                          subfolders.push_back(path.toByteArray());
                                      },
                                      [this](dev_t device, ino_t inode) {
                                          return m_seen.emplace(device, inode).second;
                                      },
                                      [this] { Progress(); }, m_keep});
        for (const QByteArray& subfolder : subfolders) {
            if (!Progress())
                return;
            Recurse(subfolder);
        }
    }

    void ListFiles(const QByteArray& folder) {
        // A stop asked for during the listing does not cut it short: the folder's files are still
        // visited, and Walk then returns false.
        mp3names::VisitFolder(
            folder, m_visit, [this] { Progress(); }, m_keep);
    }

    // After the first false answer progress is not called again.
    bool Progress() {
        if (m_progress && !m_stopped && !m_progress())
            m_stopped = true;
        return !m_stopped;
    }

private:
    const mp3names::Visitor& m_visit;
    const std::function<bool()>& m_progress;
    const mp3names::KeepNames& m_keep;
    std::set<std::pair<dev_t, ino_t>> m_seen;
    bool m_stopped = false;
};

} // namespace

bool Walk(const QByteArray& folder, Depth depth, const mp3names::Visitor& visit,
          const std::function<bool()>& progress, const mp3names::KeepNames& keep) {
    Walker walker(visit, progress, keep);
    if (depth == Depth::OneLevel)
        walker.ListFiles(folder);
    else
        walker.Recurse(folder);
    return walker.Progress();
}

} // namespace folderwalk
