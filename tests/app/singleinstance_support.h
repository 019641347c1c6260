#pragma once

// Helpers of the one-player check's tests: a folder of the test's own for the lock and the
// socket, later starts and other senders run on threads of their own while the test's thread
// serves the first start.
#include "singleinstance.h"

#include <QByteArray>
#include <QList>
#include <QLocalSocket>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "eventwaits.h"

// How long a test waits for the player's side of the socket: generous, for a busy machine.
inline constexpr std::chrono::seconds kSocketWait{30};

// Runs client on a thread of its own while this one serves the player's event loop.
void RunAside(const std::function<void()>& client);

// What a later start does, run on a thread of its own while this one serves the first start.
SingleInstance::Role ClaimElsewhere(const SingleInstance::Place& place,
                                    const QList<QByteArray>& paths);

// A private folder of the test's own, which holds the lock and, beside it, the socket.
class SingleInstanceTest : public testing::Test {
protected:
    QString Folder() const { return m_dir.path(); }
    SingleInstance::Place Beside() const { return {Folder(), true}; }
    // Connects to the socket beside the lock and sends bytes as they are.
    std::unique_ptr<QLocalSocket> SendRaw(const QByteArray& bytes) const;
    QString SocketFile() const { return Folder() + QStringLiteral("/lumbra.socket"); }
    QTemporaryDir m_dir; // made closed to others
};
