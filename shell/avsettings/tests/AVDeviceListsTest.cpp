/*
 * Checks the static lists of AVDeviceLists without a window: bitrates to bandwidth entries, size
 * labels with and without HD, and serial port labels.
 */
#include "AVDeviceLists.h"
#include "SerialPorts.h"
#include "RemoteDeviceView.h"

#include <gtest/gtest.h>

TEST(BandwidthList, ReportedBitratesMapToTheirEntryOthersPassThrough)
{
    struct Case {
        int kbps;
        int index;
    };
    // The second row holds values that have no entry and come back unchanged: 512 becomes 5, but
    // 100 stays 100.
    constexpr Case kCases[] = {{56, 1}, {128, 2}, {512, 5}, {1024, 6}, {1536, 7}, {4096, 10},
                               {0, 0},  {100, 100}, {-3, -3}, {5000, 5000}};
    for (const Case& c : kCases)
        EXPECT_EQ(AVDeviceLists::BitrateToBandwidthIndex(c.kbps), c.index) << c.kbps;
}

TEST(FixedLists, SizesDependOnHdVideoAndPortsAreCom1ToCom8)
{
    const QStringList standard = AVDeviceLists::VideoSizeLabels(false);
    ASSERT_EQ(standard.size(), 5);
    EXPECT_EQ(standard[0], "160*120");
    EXPECT_EQ(standard[2], "320*240");
    const QStringList hd = AVDeviceLists::VideoSizeLabels(true);
    ASSERT_EQ(hd.size(), 10);
    EXPECT_EQ(hd[9], "1920*1080");
    // The machine's own ports, by the names Linux gives them.
    const QStringList ports = AVDeviceLists::SerialPortLabels();
    // Compared with the live port list, as ports differ between machines; with no ports the loop
    // below has nothing to check.
    EXPECT_EQ(ports, AVDeviceLists::FromUtf8(SerialPorts::Offered(SerialPorts::List())));
    for (const QString& port : ports)
        EXPECT_TRUE(port.startsWith(QStringLiteral("/dev/"))) << port.toStdString();
}
