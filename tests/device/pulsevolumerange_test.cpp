// The volume of the output on the audio server at the top of its range. The server's scale goes
// past 100 % (65536); the device's stops at 1.0: a volume above it set here is set as 100 %, and
// one above 100 % set in the mixer is told to the device as 1.0. Read and set with pactl, in the
// server's own units.
#include "device_test_support.h"
#include "pulse_server_support.h"
#include "pulseoutput.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

class PulseVolumeRange : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
        AudioEvents events;
        events.volumeChanged = [this](double volume) {
            const std::lock_guard guard(m_toldLock);
            m_told.push_back(volume);
        };
        m_backend = std::make_unique<PulseBackend>(std::move(events), &error);
        ASSERT_TRUE(m_backend->Connected()) << error;
        m_output = m_backend->Open(44100, 2, &error);
        ASSERT_TRUE(m_output) << error;
    }

    void TearDown() override {
        m_output.reset();
        m_backend.reset();
    }

    QString Streams() const {
        return m_server.Pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
    }

    // The stream's volume in the server's units (65536 is 100 %), -1 when none is listed.
    int StreamVolume() const {
        const QRegularExpression line(QStringLiteral("^\\s*Volume: \\S+: (\\d+) /"),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(Streams());
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    std::vector<double> Told() {
        const std::lock_guard guard(m_toldLock);
        return m_told;
    }

    PulseServer m_server;
    std::mutex m_toldLock;
    std::vector<double> m_told; // what the mixer's changes told the device, guarded by m_toldLock
    std::unique_ptr<PulseBackend> m_backend;
    std::unique_ptr<AudioOutput> m_output;
};

TEST_F(PulseVolumeRange, AVolumeAboveOneIsSetAsOneHundredPercent) {
    struct Case {
        double volume;
        int expected; // the server's units: the cube root of the volume, times 65536
    };
    for (const Case c : {Case{0.9999, 65534}, Case{1.0, 65536}, Case{1.0001, 65536}}) {
        m_backend->SetVolume(0.5);
        ASSERT_TRUE(WaitUntil([&] { return StreamVolume() == 52016; }));
        m_backend->SetVolume(c.volume);
        int volume = -1;
        EXPECT_TRUE(WaitUntil([&] {
            volume = StreamVolume();
            return volume != 52016;
        })) << c.volume;
        EXPECT_EQ(volume, c.expected) << c.volume;
    }
}

TEST_F(PulseVolumeRange, AMixerVolumeAboveOneHundredPercentIsToldAsOne) {
    const int index = SinkInputIndex(Streams());
    ASSERT_GE(index, 0);
    struct Case {
        const char* volume; // the server's units
        double told;
    };
    // Each differs from the one before, so that each is told.
    for (const Case c : {Case{"65535", 0.999954}, Case{"65536", 1.0}, Case{"65537", 1.0},
                         Case{"45000", 0.323741}, Case{"98304", 1.0}}) {
        const std::size_t before = Told().size();
        m_server.Pactl({QStringLiteral("set-sink-input-volume"), QString::number(index),
                        QString::fromLatin1(c.volume)});
        ASSERT_TRUE(WaitUntil([&] { return Told().size() > before; })) << c.volume;
        EXPECT_NEAR(Told().back(), c.told, 0.000001) << c.volume;
        EXPECT_LE(Told().back(), 1.0) << c.volume;
    }
}

} // namespace
