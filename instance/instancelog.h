#pragma once

#include <QLoggingCategory>

// The log category of the one-player check. It keeps the name of the program's own category
// (app/applog.h), "lumbra.app", so that its lines on standard error read as before.
Q_DECLARE_LOGGING_CATEGORY(lcInstance)
