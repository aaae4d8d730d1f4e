/*
 * Defines the one logging category behind the recorder's diagnostics, under the name
 * tessaly.recorder.
 */
#include "RecorderLog.h"

Q_LOGGING_CATEGORY(lcRecorder, "tessaly.recorder")
