#pragma once
// libProxy.so loaded the way the program loads it: by dlopen, then the one
// client through its GetRtmpClient export.

#include "RtmpClient.h"

#include <string>

// From $TESSALY_BIN_DIR (the build's bin folder), else by name through the
// library search path. Loaded once per process; null with `error` set when the
// library or its export is missing.
CRtmpClient* LoadRtmpClient(std::string* error = nullptr);
