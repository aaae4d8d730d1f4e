/*
 * Makes the device page's list texts from fixed tables and the machine's serial ports, and maps a
 * reported bitrate to its list index. The bandwidth and camera-control texts begin at entry 1,
 * since entry 0 is added by the page.
 */
#include "AVDeviceLists.h"

#include "SerialPorts.h"
#include "VideoSizeTable.h"

QStringList AVDeviceLists::VideoSizeLabels(bool hdVideo)
{
    QStringList labels;
    // Both lists start at the head of one table, so an index means the same size in either.
    const int count = hdVideo ? static_cast<int>(kVideoSizes.size()) : kStandardVideoSizeCount;
    for (int i = 0; i < count; ++i)
        labels << QStringLiteral("%1*%2").arg(kVideoSizes[static_cast<size_t>(i)].width).arg(kVideoSizes[static_cast<size_t>(i)].height);
    return labels;
}

QStringList AVDeviceLists::SerialPortLabels()
{
    return FromUtf8(SerialPorts::Offered(SerialPorts::List()));
}

// 512 is the fifth value and gives 5, while 700 is not listed and stays 700.
int AVDeviceLists::BitrateToBandwidthIndex(int kbps)
{
    for (size_t i = 0; i < kBandwidthKbps.size(); ++i)
        if (kBandwidthKbps[i] == kbps)
            return static_cast<int>(i) + 1;
    return kbps;
}

QStringList AVDeviceLists::BandwidthLabels()
{
    QStringList labels;
    for (const char* label : kBandwidths)
        labels << QString::fromLatin1(label);
    return labels;
}

QStringList AVDeviceLists::CameraProtocolLabels()
{
    QStringList labels;
    for (const char* protocol : kCameraProtocols)
        labels << QString::fromLatin1(protocol);
    return labels;
}

QStringList AVDeviceLists::FromUtf8(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts)
        list << QString::fromStdString(text);
    return list;
}
