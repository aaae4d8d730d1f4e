// The one export of libProxy.so.
#include "RtmpMediaClient.h"

extern "C" __attribute__((visibility("default"))) CRtmpClient* GetRtmpClient() {
    // Created on first use; its thread is stopped when the library unloads.
    static RtmpMediaClient client;
    return &client;
}
