#pragma once

#include "controlids.h"
#include "popupmenu.h"
#include "texts.h"

#include <array>

// The bar's context menu.
inline constexpr std::array<MenuItem, 5> kBarMenu{{
    {IDC_ADD_FILES, texts::kMenuAddFilesBar},
    {IDC_PROPERTIES, texts::kMenuProperties},
    {0, nullptr},
    {ID_NEXT_TRACK, texts::kMenuNext},
    {ID_PREV_TRACK, texts::kMenuPrev},
}};

// The tray icon's menu. The show item is offered only while the bar is minimised.
inline constexpr std::array<MenuItem, 12> kTrayMenu{{
    {ID_SHOW_BAR, texts::kMenuShowBar},
    {IDC_PLAY, texts::kMenuPlay},
    {IDC_STOP, texts::kMenuStop},
    {IDC_PAUSE, texts::kMenuPause},
    {0, nullptr},
    {ID_NEXT_TRACK, texts::kMenuNext},
    {ID_PREV_TRACK, texts::kMenuPrev},
    {0, nullptr},
    {IDC_PROPERTIES, texts::kMenuProperties},
    {IDC_ADD_FILES, texts::kMenuAddFilesTray},
    {0, nullptr},
    {IDOK, texts::kMenuExit},
}};
