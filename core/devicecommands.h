#pragma once

// The command strings the player sends to the media device, byte for byte. The open command is
// built by PlayerCore::OpenCommand, since it carries the path.
namespace devicecmd {
inline constexpr char kStop[] = "stop mp_dev";
inline constexpr char kClose[] = "close mp_dev";
inline constexpr char kCapability[] = "capability mp_dev can play wait";
inline constexpr char kPlay[] = "play mp_dev notify";
inline constexpr char kOpenPrefix[] = "open \"";
inline constexpr char kOpenSuffix[] = "\" type MPEGVideo alias mp_dev";
// Where the play stands and how long the open file is, answered in milliseconds.
inline constexpr char kStatusPosition[] = "status mp_dev position";
inline constexpr char kStatusLength[] = "status mp_dev length";
// Followed by the position in milliseconds, in decimal.
inline constexpr char kSeekPrefix[] = "seek mp_dev to ";
// The start-up probe: an open without any file.
inline constexpr char kProbe[] = "open type MPEGVideo alias mp_dev";
} // namespace devicecmd
