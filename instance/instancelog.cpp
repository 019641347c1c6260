/*
 * Defines the log category that dropped hand-overs are reported under.
 */
#include "instancelog.h"

Q_LOGGING_CATEGORY(lcInstance, "lumbra.app")
