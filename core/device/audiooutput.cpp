/*
 * Picks the audio backend from an environment variable or, failing that, by a trial connection to
 * the server.
 */
#include "audiooutput.h"

#include "devicelog.h"
#include "pulseoutput.h"
#include "sdloutput.h"

#include <QByteArray>

std::unique_ptr<AudioBackend> ChooseAudioBackend(AudioEvents events) {
    // Unset or any value but the two names, it leaves the choice to the trial below.
    const QByteArray forced = qgetenv("LUMBRA_AUDIO");
    if (forced == "sdl") {
        qCInfo(lcDevice, "audio output: SDL (LUMBRA_AUDIO=sdl)");
        return std::make_unique<SdlBackend>();
    }
    std::string reason;
    // Only this backend receives the event callbacks; SdlBackend is built without them.
    auto pulse = std::make_unique<PulseBackend>(std::move(events), &reason);
    if (pulse->Connected()) {
        qCInfo(lcDevice, "audio output: PulseAudio protocol, server %s (%s)",
               pulse->ServerName().c_str(),
               forced == "pulse" ? "LUMBRA_AUDIO=pulse" : "it answered");
        return pulse;
    }
    // Forcing matters only after a failed connection: the unconnected backend is kept instead of
    // falling back to SDL.
    if (forced == "pulse") {
        qCInfo(lcDevice,
               "audio output: PulseAudio protocol (LUMBRA_AUDIO=pulse), no server answers yet: %s",
               reason.c_str());
        return pulse;
    }
    qCInfo(lcDevice, "audio output: SDL (no PulseAudio-protocol server answered: %s)",
           reason.c_str());
    return std::make_unique<SdlBackend>();
}
