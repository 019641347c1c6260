/*
 * Defines the category function once, for every file that logs through the header's declaration.
 */
#include "mprislog.h"

Q_LOGGING_CATEGORY(lcMpris, "lumbra.mpris")
