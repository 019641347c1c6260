/*
 * Defines the logging category that the header declares to its users.
 */
#include "sourceslog.h"

Q_LOGGING_CATEGORY(lcSources, "lumbra.sources")
