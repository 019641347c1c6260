/*
 * Turns a file path into the socket address that the listening and the connecting end both use.
 */
#include "localaddress.h"

#include <QFile>

#include <algorithm>

#include <sys/socket.h>

std::optional<sockaddr_un> LocalAddress(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Zeroed, so the copied name already ends in a NUL.
    sockaddr_un address{};
    // The path must fit with its terminating NUL.
    if (name.isEmpty() || static_cast<size_t>(name.size()) >= sizeof address.sun_path)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path);
    return address;
}
