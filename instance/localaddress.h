#pragma once

#include <QString>

#include <optional>

#include <sys/un.h>

// The address of a local stream socket at path, or nullopt when the path is too long for one.
std::optional<sockaddr_un> LocalAddress(const QString& path);
