#pragma once

#include <QLoggingCategory>

// The log category of the remote control and its files: "lumbra.mpris".
Q_DECLARE_LOGGING_CATEGORY(lcMpris)
