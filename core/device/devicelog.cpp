/*
 * Defines the single log category that the header's declaration refers to.
 */
#include "devicelog.h"

Q_LOGGING_CATEGORY(lcDevice, "player.core.device")
