// Threads: everything here runs on the device's own thread; see deviceworker.h for the worker.
#include "mpg123mediadevice.h"

#include "deviceworker.h"
#include "mcicommand.h"
#include "mcierror.h"
#include "mcinotifyevent.h"
#include "workerevents.h"

#include <algorithm>

namespace {

constexpr std::string_view kCanPlayReply = "true";

// The reply must fit the caller's length with room for a terminating zero.
int WriteReply(std::string_view text, std::string* reply, int replyLength) {
    // A null reply is a caller that wants no text: it succeeds whatever replyLength says.
    if (!reply)
        return mcierror::kNone;
    // The sign is tested first, since a negative length cast to size_t would pass as a huge one.
    // "true" has 4 characters, so a length of 4 overflows and 5 is enough.
    if (replyLength < 0 || static_cast<std::size_t>(replyLength) <= text.size())
        return mcierror::kParamOverflow;
    reply->assign(text);
    return mcierror::kNone;
}

} // namespace

// The worker's callbacks hold a bare pointer to the receiver, so the receiver must be built first
// and outlive the worker; the members are declared in that order. The listeners are looked up when
// an event arrives, so they may be set or replaced after construction.
Mpg123MediaDevice::Mpg123MediaDevice(std::chrono::milliseconds outputLinger, DeviceWaits waits)
    : m_receiver(std::make_unique<WorkerEventReceiver>(
          [this](const auto& reports) { DeliverReports(reports); },
          [this](double volume) { VolumeChanged(volume); },
          [this] {
              if (m_lengthListener)
                  m_lengthListener();
          })),
      m_worker(std::make_unique<DeviceWorker>(
          outputLinger,
          [receiver = m_receiver.get()](auto reports) {
              receiver->PostReports(std::move(reports));
          },
          [receiver = m_receiver.get()](double volume) { receiver->PostVolume(volume); },
          [receiver = m_receiver.get()] { receiver->PostLengthFound(); }, waits)) {}

Mpg123MediaDevice::~Mpg123MediaDevice() {
    // Joins: nothing is posted after this, and what was is dropped with m_receiver.
    m_worker.reset();
    m_notices.CancelAll(mcinotify::kAborted);
}

int Mpg123MediaDevice::SendString(std::string_view text, std::string* reply, int replyLength,
                                  QObject* notifyWindow) {
    // Cleared before anything can fail, so that an error never leaves the text of an earlier
    // command behind.
    if (reply)
        reply->clear();
    const MciParseResult parsed = ParseMciCommand(text);
    if (parsed.error != 0)
        return parsed.error;
    const MciCommand& command = parsed.command;

    if (command.verb == MciVerb::Open) {
        if (m_aliases.count(command.alias) != 0)
            return mcierror::kDuplicateAlias;
        // Ids count up from 1, which leaves 0 to mean "not open" in DeviceIdOf. An open that fails
        // uses up its id too, so no later device shares it.
        const int deviceId = m_nextDeviceId++;
        const int error = m_worker->Open(deviceId, command.path);
        if (error == 0)
            m_aliases[command.alias] = deviceId;
        return error;
    }

    const int deviceId = DeviceIdOf(command.alias);
    if (deviceId == 0)
        return mcierror::kInvalidDeviceName;
    switch (command.verb) {
    case MciVerb::Close: {
        const int error = m_worker->Close(deviceId);
        // The alias and its play go even when the worker answers with an error, so the name can be
        // opened again.
        m_aliases.erase(command.alias);
        m_notices.Cancel(deviceId, mcinotify::kAborted);
        return error;
    }
    case MciVerb::Stop: {
        const int error = m_worker->Stop(deviceId);
        if (error == 0) // a tail that still sounds is over as a play
            m_notices.Cancel(deviceId, mcinotify::kAborted);
        return error;
    }
    case MciVerb::Play: {
        // Taken before the worker is asked, because the worker reports the play's end by this
        // serial. A refused play only leaves a gap in the numbers, and the play before it stays
        // armed.
        const std::uint64_t serial = ++m_nextSerial;
        const int error = m_worker->Play(deviceId, serial);
        if (error != 0)
            return error;
        // The old play must be answered before the new one is armed, or the cancel would hit the
        // new one. With serial 1 going on, a play with notify answers 1 as superseded and then
        // waits for 2.
        m_notices.Cancel(deviceId, command.notify ? mcinotify::kSuperseded : mcinotify::kAborted);
        m_notices.Arm(deviceId, serial, command.notify ? notifyWindow : nullptr);
        return mcierror::kNone;
    }
    case MciVerb::Capability:
        return WriteReply(kCanPlayReply, reply, replyLength);
    case MciVerb::Status: {
        const std::int64_t milliseconds = command.item == MciStatusItem::Length
                                              ? m_worker->LengthMs(deviceId)
                                              : m_worker->PositionMs(deviceId);
        if (milliseconds < 0)
            return mcierror::kInvalidFile; // a length that no scan could find
        return WriteReply(std::to_string(milliseconds), reply, replyLength);
    }
    case MciVerb::Seek:
        return m_worker->Seek(deviceId, command.milliseconds);
    case MciVerb::Open:
        break;
    }
    return mcierror::kInternal;
}

int Mpg123MediaDevice::DeviceIdOf(const std::string& alias) const {
    const auto found = m_aliases.find(alias);
    return found == m_aliases.end() ? 0 : found->second;
}

void Mpg123MediaDevice::SetVolume(double volume) {
    // A volume of 1.7 becomes 1.0 and -0.2 becomes 0.0.
    m_volume = std::clamp(volume, 0.0, 1.0);
    m_worker->SetVolume(m_volume);
}

void Mpg123MediaDevice::SetVolumeListener(std::function<void(double)> listener) {
    m_volumeListener = std::move(listener);
}

void Mpg123MediaDevice::SetLengthListener(std::function<void()> listener) {
    m_lengthListener = std::move(listener);
}

// A change reported by the worker is stored and passed on, but not sent back to the worker, which
// would echo it.
void Mpg123MediaDevice::VolumeChanged(double volume) {
    m_volume = volume;
    if (m_volumeListener)
        m_volumeListener(volume);
}

void Mpg123MediaDevice::DeliverReports(const std::vector<DeviceWorker::Report>& reports) {
    // A report whose play was cancelled in the meantime matches no serial and has no effect.
    for (const DeviceWorker::Report& report : reports)
        m_notices.Complete(report.serial, report.code, report.error);
}
