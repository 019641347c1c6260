/*
 * Defines lcDesktop under the name that logging filter rules match.
 */
#include "desktoplog.h"

Q_LOGGING_CATEGORY(lcDesktop, "lumbra.desktop")
