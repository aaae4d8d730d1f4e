#pragma once
// "Config1" of "av_setting.txt": the device page's choices. Indices refer to
// the lists of the audio and video settings dialog.

#include "AMFVariant.h"

#include <map>
#include <string>

struct DeviceConfig
{
    int cameraIndex = 0;  // -1 when no camera is selected
    int videoSize = 2;
    int videoFps = 10;
    int ainIndex = 0;
    int aoutIndex = 0;
    bool m_bCheckAec = true;
    bool m_bCheckAgc = true;
    int bw = 0;           // bandwidth choice 0-10 (CMeetingApp::BandwidthToKbps)
    int m_nDeviceType = 0; // camera-control protocol, 0 none
    int m_nPort = 0;       // serial port index, 0 = first port
    bool m_bVideoPicture = true;
    std::string m_PicturePath; // UTF-8
    // Per-camera video size index by camera index; empty writes null.
    std::map<int, int> videoSizeValue;

    // Every key, as the device page writes it.
    AMFVariant ToVariant() const;
    // Keys that are present replace the defaults; a record written for a
    // remote request has no "m_bVideoPicture" and reads as true then.
    static DeviceConfig FromVariant(const AMFVariant& config);
};
