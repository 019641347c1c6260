#pragma once

// Command and control ids. Buttons, menus, the tray icon and tests all send these.
inline constexpr int IDOK = 1;          // exit
inline constexpr int IDCANCEL = 2;      // play the track shown in the combo box
inline constexpr int IDC_ADD_FILES = 3; // add files by the file-open dialog
inline constexpr int IDC_TRACKS = 1000; // the combo box of track names
inline constexpr int IDC_PLAY = 1001;
inline constexpr int IDC_STOP = 1002;
inline constexpr int IDC_PAUSE = 1003;
inline constexpr int IDC_MOVE = 1004; // the drag handle
inline constexpr int IDC_PROPERTIES = 1013;
inline constexpr int ID_NEXT_TRACK = 32774;
inline constexpr int ID_PREV_TRACK = 32775;
inline constexpr int ID_SHOW_BAR = 32776;   // restore the minimised bar and bring it to the front
inline constexpr int ID_SAVE_LIST = 32777;  // save the list as an M3U8 playlist
inline constexpr int ID_CLEAR_LIST = 32778; // stop, close and empty the list
