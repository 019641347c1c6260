#pragma once

#include <QLoggingCategory>

// The log category of app/ (the bar, the one-player check, the program's start and end), apart
// from the settings file's own. Its lines go to standard error.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
