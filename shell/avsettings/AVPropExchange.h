#pragma once
// The reporting side of remote device settings: the device report this
// client sends when another participant asks ("ClientFunc_GetAVProp"), and
// applying the request that participant sends back ("ClientFunc_SetAVProp").
// The meeting core calls these from its invoke handlers.

#include "AMFVariant.h"
#include "AVPropReport.h"
#include "ProfileStore.h"

class CMediaDevices;

class AVPropExchange
{
public:
    // What this machine's devices are and do now.
    static AVPropReport MakeReport(CMediaDevices& devices);

    // Applies a request from another client to the devices and returns the
    // completed device record: the request's six integers with the values
    // the devices took, plus camera control and audio processing as they
    // are. Indexes outside this machine's lists change nothing; the frame
    // rate is clamped. In several-camera mode the size goes to that camera
    // with no bitrate limit, and the record's "VideoSizeValue" holds it.
    static AMFVariant ApplyRequest(CMediaDevices& devices, const AMFVariant& request, bool multiStream);

    // ApplyRequest, then its record merged into "Config1" of "av_setting.txt"
    // (keys it lacks, such as the picture path, stay as stored).
    static ProfileStatus ApplyAndStore(CMediaDevices& devices, const AMFVariant& request, bool multiStream,
                                       const ProfileStore& store);
};
