/*
 * Converts the requested device choices to and from a variant, with the same six member names in
 * both directions. FromVariant passes negative and oversized numbers through unchanged, so an
 * index must be checked before it selects a device.
 */
#include "AVPropRequest.h"

AMFVariant AVPropRequest::ToVariant() const
{
    AMFVariant payload = AMFVariant::MakeObject();
    payload["cameraIndex"] = cameraIndex;
    payload["ainIndex"] = ainIndex;
    payload["aoutIndex"] = aoutIndex;
    payload["videoSize"] = videoSize;
    payload["videoFps"] = videoFps;
    payload["bw"] = bw;
    return payload;
}

AVPropRequest AVPropRequest::FromVariant(const AMFVariant& payload)
{
    AVPropRequest request;
    request.cameraIndex = payload["cameraIndex"].AsInt();
    request.ainIndex = payload["ainIndex"].AsInt();
    request.aoutIndex = payload["aoutIndex"].AsInt();
    request.videoSize = payload["videoSize"].AsInt();
    request.videoFps = payload["videoFps"].AsInt();
    request.bw = payload["bw"].AsInt();
    return request;
}
