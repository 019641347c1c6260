#pragma once

#include <QByteArray>

#include <memory>

#include <dirent.h>

// An open folder listing, closed on every way out.
namespace dirhandle {

struct Closer {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, Closer>;

// Null when the folder cannot be listed.
inline DirHandle Open(const QByteArray& folder) {
    return DirHandle(opendir(folder.constData()));
}

} // namespace dirhandle
