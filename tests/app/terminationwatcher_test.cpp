// Termination signals raised in this very process reach the GUI thread as a Qt signal, and the
// process lives on.
#include "terminationwatcher.h"

#include <atomic>
#include <csignal>
#include <thread>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Raises real signals at a live TerminationWatcher and checks what comes out of it. RaiseAndWait
// fills a Delivery from a slot on TerminationRequested, and its callers compare the result with
// what they raised. The other tests follow the watcher's life: repeated signals, the handlers it
// puts back, and a second watcher beside an active one. Handlers belong to the whole process, so
// each test lets its watchers go before it ends.
struct Delivery {
    QThread* thread = nullptr;
    int signalNumber = 0;
};

// Raises the signal (from this thread or from another one) and waits for the watcher's report.
Delivery RaiseAndWait(TerminationWatcher& watcher, int signalNumber, bool fromOtherThread) {
    // Stays at null and 0 when no report comes, so a lost signal fails the caller's comparison.
    Delivery delivery;
    QObject context;
    // context goes when this returns and takes the connection with it, so a later report from the
    // same watcher cannot write to a delivery already handed back.
    QObject::connect(&watcher, &TerminationWatcher::TerminationRequested, &context, [&] {
        delivery.thread = QThread::currentThread();
        delivery.signalNumber = watcher.LastSignal();
    });
    QSignalSpy spy(&watcher, &TerminationWatcher::TerminationRequested);
    if (fromOtherThread) {
        std::thread raiser([signalNumber] { std::raise(signalNumber); });
        raiser.join();
    } else {
        std::raise(signalNumber);
    }
    // wait() counts only reports that come after it starts; one already here would leave it
    // waiting out its five seconds.
    if (spy.isEmpty())
        spy.wait();
    return delivery;
}

struct SignalCase {
    int signalNumber;
    bool fromOtherThread;
};

class TerminationWatcherTest : public testing::TestWithParam<SignalCase> {};

TEST_P(TerminationWatcherTest, SignalArrivesOnTheGuiThread) {
    TerminationWatcher watcher;
    ASSERT_TRUE(watcher.IsActive());
    const Delivery delivery =
        RaiseAndWait(watcher, GetParam().signalNumber, GetParam().fromOtherThread);
    EXPECT_EQ(delivery.thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(delivery.signalNumber, GetParam().signalNumber);
    // Still here: the signal did not end the process.
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationWatcherTest,
                         testing::Values(SignalCase{SIGTERM, false}, SignalCase{SIGINT, false},
                                         SignalCase{SIGHUP, false}, SignalCase{SIGTERM, true},
                                         SignalCase{SIGHUP, true}));

TEST(TerminationWatcherLifeTest, RepeatedSignalsKeepArriving) {
    TerminationWatcher watcher;
    // Each round starts from a fresh Delivery with number 0, so the second SIGTERM cannot pass on
    // the first one's report.
    for (const int signalNumber : {SIGTERM, SIGTERM, SIGINT}) {
        const Delivery delivery = RaiseAndWait(watcher, signalNumber, false);
        EXPECT_EQ(delivery.signalNumber, signalNumber);
    }
}

std::atomic<int> g_previousHandlerCalls{0};
void PreviousHandler(int) {
    ++g_previousHandlerCalls;
}

TEST(TerminationWatcherLifeTest, DestructionPutsThePreviousHandlersBack) {
    g_previousHandlerCalls = 0;
    struct sigaction previous {};
    previous.sa_handler = PreviousHandler;
    sigemptyset(&previous.sa_mask);
    struct sigaction saved[3]{};
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(::sigaction(signals[i], &previous, &saved[i]), 0);

    { TerminationWatcher watcher; }

    for (const int signalNumber : signals) {
        struct sigaction now {};
        ASSERT_EQ(::sigaction(signalNumber, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, &PreviousHandler);
    }
    // The restored handler runs inside raise, so the count is 1 at once, without an event loop.
    std::raise(SIGTERM);
    EXPECT_EQ(g_previousHandlerCalls.load(), 1);
    for (int i = 0; i < 3; ++i)
        ::sigaction(signals[i], &saved[i], nullptr);
}

TEST(TerminationWatcherLifeTest, OneWatcherAtATime) {
    auto first = std::make_unique<TerminationWatcher>();
    ASSERT_TRUE(first->IsActive());
    {
        TerminationWatcher second;
        EXPECT_FALSE(second.IsActive());
    }
    // The inactive one changed nothing: the first still delivers.
    EXPECT_EQ(RaiseAndWait(*first, SIGTERM, false).signalNumber, SIGTERM);
    // Must go before third is made: second showed that a watcher beside an active one stays
    // inactive.
    first.reset();
    TerminationWatcher third;
    EXPECT_TRUE(third.IsActive());
    EXPECT_EQ(RaiseAndWait(third, SIGHUP, false).signalNumber, SIGHUP);
}

} // namespace
