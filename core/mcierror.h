#pragma once

// Error codes of the media device. 0 is success; every other code keeps its number for good, as
// callers and log lines name the failures by it.
namespace mcierror {
inline constexpr int kNone = 0;
inline constexpr int kUnrecognizedKeyword = 259;
inline constexpr int kUnrecognizedCommand = 261;
inline constexpr int kHardware = 262;
inline constexpr int kInvalidDeviceName = 263; // the alias is not open
inline constexpr int kOutOfMemory = 264;
inline constexpr int kCannotLoadDriver = 266; // no audio output could be opened
inline constexpr int kMissingCommandString = 267;
inline constexpr int kParamOverflow = 268; // the reply does not fit the caller's length
inline constexpr int kBadInteger = 270;
inline constexpr int kMissingParameter = 273; // e.g. an open without a file
inline constexpr int kUnsupportedFunction = 274;
inline constexpr int kFileNotFound = 275;
inline constexpr int kDeviceNotReady = 276; // the file or the worker did not answer in time
inline constexpr int kInternal = 277;
inline constexpr int kDuplicateAlias = 289;
inline constexpr int kMissingDeviceName = 292;
inline constexpr int kInvalidFile = 296; // no MP3 stream in the file
} // namespace mcierror
