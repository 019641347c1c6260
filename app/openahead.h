#pragma once

class Profile;

// What decides whether the command line's first file is played ahead, before the bar is built.
namespace openahead {

// Whether the start-up opens a track of its own before the command line's: the last startup
// folder's track with play after drop on, or the list kept from the last run. The command line's
// file is then not played ahead, so that it is heard only once the bar turns to it, and not for
// a moment before the start-up's own track. profile is the one the bar is then built on, so that
// the settings file is read once.
bool StartupOpensATrackFirst(Profile& profile);

} // namespace openahead
