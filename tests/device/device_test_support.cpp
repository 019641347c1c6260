/*
 * Helpers that drive a device through its command strings and gather the notices it posts back. A
 * notice reaches a NoticeRecorder through Qt's event loop, so a test has to run that loop, by
 * WaitForNotices or DrainEvents, before it looks at the codes.
 */
#include "device_test_support.h"

#include "mcinotifyevent.h"
#include "mediadevice.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

bool NoticeRecorder::event(QEvent* event) {
    if (event->type() != MciNotifyEvent::EventType())
        return QObject::event(event);
    const auto* notice = static_cast<MciNotifyEvent*>(event);
    // The thread is compared here, during delivery, because it can't be told afterwards.
    m_notices.push_back({notice->Code(), notice->DeviceId(), QThread::currentThread() == thread(),
                         notice->Error()});
    return true;
}

std::vector<int> NoticeRecorder::Codes() const {
    std::vector<int> codes;
    for (const Notice& notice : m_notices)
        codes.push_back(notice.code);
    return codes;
}

bool NoticeRecorder::WaitForNotices(std::size_t count) {
    // At least count, since one pass of the loop may deliver several.
    return WaitUntil([this, count] { return m_notices.size() >= count; });
}

void DrainEvents() {
    // The sleeps add up to at least 50 ms, giving other threads time to post more events for the
    // next round.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string FixturePath(std::string_view name) {
    return std::string(LUMBRA_FIXTURE_DIR) + "/" + std::string(name);
}

void SendTheNextTrack(MediaDevice& device, const std::string& path, QObject* window) {
    std::string reply;
    EXPECT_EQ(device.SendString("stop mp_dev", nullptr, 0, nullptr), 0);
    // The open below takes the same alias, mp_dev, so the old one is closed first.
    EXPECT_EQ(device.SendString("close mp_dev", nullptr, 0, nullptr), 0);
    EXPECT_EQ(device.SendString(QuotedOpen(path), &reply, 255, window), 0);
    EXPECT_EQ(device.SendString("capability mp_dev can play wait", &reply, 255, window), 0);
    EXPECT_EQ(device.SendString("capability mp_dev can play wait", &reply, 255, window), 0);
    EXPECT_EQ(device.SendString("play mp_dev notify", &reply, 255, window), 0);
}

void Send(MediaDevice& device, const std::string& command, QObject* window) {
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(device.SendString(command, nullptr, 0, window), 0) << command;
}

void PlayFixtureToTheEnd(MediaDevice& device, std::string_view name) {
    ASSERT_EQ(device.SendString(QuotedOpen(FixturePath(name)), nullptr, 0, nullptr), 0);
    NoticeRecorder window;
    ASSERT_EQ(device.SendString("play mp_dev notify", nullptr, 0, &window), 0);
    ASSERT_TRUE(window.WaitForNotices(1));
    EXPECT_EQ(window.Codes(), std::vector<int>{mcinotify::kSuccessful});
}

std::string QuotedOpen(std::string_view path) {
    std::string command = "open \"";
    // A path a"b.mp3 is sent as "a""b.mp3", so its quote doesn't end the name.
    for (char c : path) {
        if (c == '"')
            command += "\"\"";
        else
            command += c;
    }
    return command + "\" type MPEGVideo alias mp_dev";
}
