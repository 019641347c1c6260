#pragma once

#include <QLoggingCategory>

// The log category of app/ (the bar, the program's start and end), apart from the settings
// file's own; the one-player check logs under the same name (instance/instancelog.h). Its lines
// go to standard error.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
