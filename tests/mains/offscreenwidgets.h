#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

// What a widget program run by the tests or the benchmarks needs before its QApplication: the
// offscreen platform and SDL's silent audio driver (unless the environment names others), and
// the profile and session folders pointed at configHome, a fresh temporary folder.
inline void PrepareOffscreenWidgets(const QTemporaryDir& configHome) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    // The session file too, so that no run touches the user's own.
    qputenv("XDG_STATE_HOME", configHome.path().toUtf8());
}
