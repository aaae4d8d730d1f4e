#pragma once
// The fixed lists of the device page and the mapping between the bitrate the
// media client reports and the bandwidth list.

#include <QString>
#include <QStringList>

#include <array>
#include <string>
#include <vector>

class AVDeviceLists
{
public:
    // Entries 1-10 of the bandwidth list (entry 0, "no limit", is a UI text).
    static constexpr std::array<const char*, 10> kBandwidths = {
        "56Kbps", "128Kbps", "256Kbps", "384Kbps", "512Kbps", "1Mbps", "1.5Mbps", "2Mbps", "3Mbps", "4Mbps"};
    // kbit/s of entries 1-10, the inverse of CMeetingApp::BandwidthToKbps.
    static constexpr std::array<int, 10> kBandwidthKbps = {56, 128, 256, 384, 512, 1024, 1536, 2048, 3072, 4096};
    // Entries 1-7 of the camera-control list (entry 0, "none", is a UI text).
    static constexpr std::array<const char*, 7> kCameraProtocols = {
        "Pelco-D", "Pelco-P", "Sony D31", "Sony D70", "Sony D100", "Canon VC-C50i", "ELMO"};

    // "160*120" ...; five entries, ten with HD video.
    static QStringList VideoSizeLabels(bool hdVideo);
    // The machine's serial ports by their device paths (/dev/ttyS0 ...);
    // entry N-1 is the port a stored port index N-1 opens.
    static QStringList SerialPortLabels();
    // Entries 1-10 of the bandwidth list and 1-7 of the camera-control list.
    static QStringList BandwidthLabels();
    static QStringList CameraProtocolLabels();
    // Device names (UTF-8) as list entries.
    static QStringList FromUtf8(const std::vector<std::string>& texts);
    // A reported bitrate to its list index; any other value passes unchanged.
    static int BitrateToBandwidthIndex(int kbps);
};
