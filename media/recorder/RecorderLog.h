#pragma once
// The recorder's diagnostics.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRecorder)
