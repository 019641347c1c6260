#pragma once

// Error codes of the media device. 0 is success; the others follow the command interface's
// numbering so that a log reader recognises them.
namespace mcierror {
inline constexpr int kNone = 0;
inline constexpr int kInvalidDeviceId = 257;
inline constexpr int kUnrecognizedKeyword = 259;
inline constexpr int kUnrecognizedCommand = 261;
inline constexpr int kHardware = 262;
inline constexpr int kInvalidDeviceName = 263;
inline constexpr int kCannotLoadDriver = 266;
inline constexpr int kMissingCommandString = 267;
inline constexpr int kBadInteger = 270;
inline constexpr int kFileNotFound = 275;
inline constexpr int kDeviceOpen = 272;
inline constexpr int kInternal = 277;
inline constexpr int kMissingParameter = 273;
inline constexpr int kUnsupportedFunction = 274;
inline constexpr int kFileNotSaved = 276;
inline constexpr int kDuplicateAlias = 289;
inline constexpr int kMissingDeviceName = 292;
inline constexpr int kOutOfMemory = 264;
inline constexpr int kInvalidFile = 296;
inline constexpr int kNoWindow = 346;
} // namespace mcierror
