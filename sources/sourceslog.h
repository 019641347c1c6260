#pragma once

#include <QLoggingCategory>

// The log category of the track sources (sources/). Its lines go to standard error.
Q_DECLARE_LOGGING_CATEGORY(lcSources)
