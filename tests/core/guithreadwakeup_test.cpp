// Wakes from other threads run the callback on the thread that made the wake-up, see what the
// waking thread wrote before it woke, and wakes that come together give one call.
#include "guithreadwakeup.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Runs the event loop until the wake-up's callback has run `calls` times in all, or a generous
// bound passes (so a broken wake-up fails the test instead of hanging it).
void RunUntil(const int& callsSoFar, int calls) {
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(10000);
    while (callsSoFar < calls && bound.isActive())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

TEST(GuiThreadWakeupTest, WakeFromAnotherThreadRunsTheCallbackHere) {
    int calls = 0;
    int seen = 0;
    int written = 0; // written by the waking thread, read by the callback
    QThread* ranOn = nullptr;
    GuiThreadWakeup wakeup([&] {
        ++calls;
        seen = written;
        ranOn = QThread::currentThread();
    });
    ASSERT_TRUE(wakeup.IsValid());

    std::thread waker([&] {
        written = 42;
        wakeup.Wake();
    });
    waker.join();
    RunUntil(calls, 1);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 42);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(GuiThreadWakeupTest, WakesBeforeTheLoopRunsGiveOneCallAndLaterWakesAnother) {
    int calls = 0;
    GuiThreadWakeup wakeup([&] { ++calls; });
    std::vector<std::thread> wakers;
    for (int i = 0; i < 4; ++i)
        wakers.emplace_back([&] {
            for (int j = 0; j < 100; ++j)
                wakeup.Wake();
        });
    for (std::thread& waker : wakers)
        waker.join();
    EXPECT_EQ(calls, 0); // nothing runs on the waking threads

    RunUntil(calls, 1);
    for (int i = 0; i < 10; ++i) // a second call, if one were due, would come now
        QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);

    std::thread([&] { wakeup.Wake(); }).join();
    RunUntil(calls, 2);
    EXPECT_EQ(calls, 2);
}

TEST(GuiThreadWakeupTest, NoCallWithoutAWake) {
    int calls = 0;
    GuiThreadWakeup wakeup([&] { ++calls; });
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

} // namespace
