/*
 * Runs a later start on a second thread while the calling thread serves events, or sends raw bytes
 * from the calling thread itself.
 */
#include "singleinstance_support.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

void RunAside(const std::function<void()>& client) {
    std::atomic<bool> finished = false;
    std::thread aside([&] {
        client();
        finished = true;
    });
    // Joining at once would stop the event loop that has to answer the client.
    while (!finished.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    aside.join();
}

SingleInstance::Role ClaimElsewhere(const SingleInstance::Place& place,
                                    const QList<QByteArray>& paths) {
    SingleInstance::Role role = SingleInstance::Role::Failed;
    RunAside([&] {
        SingleInstance instance(place);
        role = instance.Claim(paths);
    });
    // RunAside has joined the thread, so its write to role is complete here.
    return role;
}

std::unique_ptr<QLocalSocket> SingleInstanceTest::SendRaw(const QByteArray& bytes) const {
    auto sender = std::make_unique<QLocalSocket>();
    sender->connectToServer(SocketFile());
    EXPECT_TRUE(sender->waitForConnected());
    sender->write(bytes);
    // With nothing to write waitForBytesWritten returns false, so empty bytes skip it.
    EXPECT_TRUE(bytes.isEmpty() || sender->waitForBytesWritten());
    return sender;
}
