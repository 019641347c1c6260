/*
 * Defines the category object that lcApp in the header only declares.
 */
#include "applog.h"

Q_LOGGING_CATEGORY(lcApp, "lumbra.app")
