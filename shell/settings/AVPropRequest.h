#pragma once
// Payload of "ClientFunc_SetAVProp": the device choices another participant's
// settings dialog asks this client to apply.

#include "AMFVariant.h"

struct AVPropRequest
{
    int cameraIndex = 0;
    int ainIndex = 0;
    int aoutIndex = 0;
    int videoSize = 0;
    int videoFps = 0;
    int bw = 0;

    AMFVariant ToVariant() const;
    // Missing members read as 0. The values come from another client: callers
    // range-check them against their own lists before use.
    static AVPropRequest FromVariant(const AMFVariant& payload);
};
