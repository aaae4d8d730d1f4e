#include "AVDeviceLists.h"
#include "RemoteDeviceView.h"

#include <gtest/gtest.h>

TEST(BandwidthList, ReportedBitratesMapToTheirEntryOthersPassThrough)
{
    struct Case {
        int kbps;
        int index;
    };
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
    const QStringList ports = AVDeviceLists::SerialPortLabels();
    ASSERT_EQ(ports.size(), 8);
    EXPECT_EQ(ports.front(), "COM1");
    EXPECT_EQ(ports.back(), "COM8");
}
