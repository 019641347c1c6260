#pragma once

#include <QLatin1StringView>

// The profile's sections, keys and read defaults, and the file's name. Every reader and writer
// of the profile takes its names from here.
namespace SettingKeys {

// The player's settings proper.
inline constexpr QLatin1StringView kMainSection{"Lumbra Section"};
inline constexpr QLatin1StringView kInitPath1{"Init Path 1"};
inline constexpr QLatin1StringView kInitPath2{"Init Path 2"};
inline constexpr QLatin1StringView kInitPath3{"Init Path 3"};
inline constexpr QLatin1StringView kPath{"Path"};
inline constexpr QLatin1StringView kWindowposMode{"windowpos mode"};
inline constexpr QLatin1StringView kDragAndDropPlayMode{"DragAndDropPlay mode"};
inline constexpr QLatin1StringView kPlayMode{"Play mode"};
// 1: a notification when a track starts playing.
inline constexpr QLatin1StringView kNotifyMode{"Notify mode"};
// 1: drops and startup folders take the folders' subfolders too.
inline constexpr QLatin1StringView kSubfolderMode{"Subfolder mode"};
// 1: the list, its current entry and where it stood are kept across runs (the session file).
inline constexpr QLatin1StringView kResumeMode{"Resume mode"};

// The bar's outer rectangle in screen coordinates. Only X and Y are read; their default is the
// bar's current place.
inline constexpr QLatin1StringView kPositionSection{"Brovisca Section"};
inline constexpr QLatin1StringView kWinposX{"winposX"};
inline constexpr QLatin1StringView kWinposY{"winposY"};
inline constexpr QLatin1StringView kWinposW{"winposW"};
inline constexpr QLatin1StringView kWinposH{"winposH"};

// Read defaults of the main section (the four strings default to empty).
inline constexpr int kDefaultWindowposMode = 0;
inline constexpr int kDefaultDragAndDropPlayMode = 0;
inline constexpr int kDefaultPlayMode = 0;
inline constexpr int kDefaultNotifyMode = 0;
inline constexpr int kDefaultSubfolderMode = 0;
inline constexpr int kDefaultResumeMode = 0;

// The file: <executable name>.ini in $XDG_CONFIG_HOME (default ~/.config).
inline constexpr QLatin1StringView kProfileExtension{".ini"};
inline constexpr QLatin1StringView kExecutableName{"lumbra"}; // when the name is not known
inline constexpr char kConfigHomeVariable[] = "XDG_CONFIG_HOME";
inline constexpr QLatin1StringView kDefaultConfigHome{".config"}; // under the home folder

} // namespace SettingKeys
