#pragma once
// What the device page shows for another participant's device report, and
// the request its Apply sends back: plain logic, so remote mode is tested
// without a window.

#include "AVPropReport.h"
#include "AVPropRequest.h"

#include <QStringList>

struct RemoteDeviceView {
    QStringList cameras;
    QStringList microphones;
    QStringList speakers;
    int camera = -1;     // the reported camera, else the first; -1 for an empty list
    int microphone = -1;
    int speaker = -1;
    int videoSize = 2;   // the reported size, entry 2 when it is beyond the list
    int bandwidth = -1;  // the reported index; beyond the list: no selection
    int frameRate = 0;   // the reported rate (the spin clamps it)

    static RemoteDeviceView FromReport(const AVPropReport& report, int videoSizeCount, int bandwidthCount);

    // The six integers of "ClientFunc_SetAVProp" from the page's selections.
    static AVPropRequest MakeRequest(int camera, int microphone, int speaker, int videoSize, int frameRate,
                                     int bandwidth);
};
