/*
 * Gives the sound libraries an application name and icon through environment variables, leaving
 * any value that is already set.
 */
#include "audioidentity.h"

#include <QByteArray>
#include <QtGlobal>

namespace audioidentity {

namespace {

void SetUnlessSet(const char* name, const QByteArray& value) {
    // A variable that is set but empty counts as unset and is overwritten.
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

} // namespace

void Announce() {
    SetUnlessSet("SDL_APP_NAME", QByteArrayLiteral("Lumbra"));
    SetUnlessSet("SDL_AUDIO_DEVICE_APP_NAME", QByteArrayLiteral("Lumbra"));
    SetUnlessSet("PULSE_PROP_application.icon_name", QByteArrayLiteral(LUMBRA_APP_ID));
}

} // namespace audioidentity
