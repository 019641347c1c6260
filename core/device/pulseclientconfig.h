#pragma once

#include <optional>
#include <string>

// The libpulse client settings of this process: those libpulse would read for it anyway, and
// shared memory off. Samples then go to the audio server over its socket, a copy the server
// makes at once, instead of shared-memory blocks that stay in the player's memory until the
// server has played them and hands them back, one wake-up each.
namespace pulseclientconfig {

// Where libpulse finds its settings, as the environment gives them.
struct Sources {
    std::string clientConfig; // PULSE_CLIENTCONFIG
    std::string configPath;   // PULSE_CONFIG_PATH
    std::string configHome;   // XDG_CONFIG_HOME
    std::string home;         // HOME
    std::string systemFolder; // the system's settings folder, /etc/pulse
};

Sources FromEnvironment();

// The settings text: the file libpulse would read (PULSE_CLIENTCONFIG's, else the user's
// client.conf, else the system's) and the drop-ins of its folder in name order, included as
// they are, then "enable-shm = no". Nothing when a path cannot be written into it.
std::optional<std::string> Text(const Sources& sources);

// Hands libpulse that text from a file of this process's own memory (PULSE_CLIENTCONFIG). Call
// it before any thread starts, as it sets the environment. False when it could not, and
// libpulse reads its settings as before.
bool UseWithoutSharedMemory();

} // namespace pulseclientconfig
