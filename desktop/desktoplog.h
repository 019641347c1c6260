#pragma once

#include <QLoggingCategory>

// The log category of the desktop integration (desktop/). Its lines go to standard error.
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
