#pragma once

#include <QLoggingCategory>

// Log category of the media device; its warnings go to stderr.
Q_DECLARE_LOGGING_CATEGORY(lcDevice)
