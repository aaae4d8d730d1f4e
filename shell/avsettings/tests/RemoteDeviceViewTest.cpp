/*
 * Checks the logic between a device report and the page without a window: which entry a reported
 * name selects, what replaces numbers beyond the lists, and which keys a request carries. Report
 * gives a valid base that the cases use as it is or change in two fields.
 */
#include "RemoteDeviceView.h"

#include <gtest/gtest.h>

namespace {

// The names cover both outcomes of the matching: "usb camera" and "NULL" differ from their entries
// only in case and give index 1, while "hdmi" is in no list and gives 0.
AVPropReport Report()
{
    AVPropReport report;
    report.camList = {"Test Pattern", "USB Camera"};
    report.camName = "usb camera";
    report.AInList = {"default", "null"};
    report.AInName = "NULL";
    report.AOutList = {"default", "null"};
    report.AOutName = "hdmi";
    report.VideoSize = 4;
    report.VideoFps = 15;
    report.bandWidth = 6;
    return report;
}

} // namespace

TEST(RemoteDeviceView, ReportedDevicesAreMatchedCaseIgnoredElseTheFirst)
{
    const RemoteDeviceView view = RemoteDeviceView::FromReport(Report(), 5, 11);
    EXPECT_EQ(view.cameras, QStringList({"Test Pattern", "USB Camera"}));
    EXPECT_EQ(view.camera, 1);
    EXPECT_EQ(view.microphone, 1);
    EXPECT_EQ(view.speaker, 0) << "no speaker of that name";
    EXPECT_EQ(view.videoSize, 4);
    EXPECT_EQ(view.frameRate, 15);
    EXPECT_EQ(view.bandwidth, 6);
}

TEST(RemoteDeviceView, OutOfRangeValuesFallBack)
{
    struct Case {
        unsigned videoSize, bandWidth;
        int sizeCount;
        int expectedSize, expectedBandwidth;
    };
    // Size 5 is one past a list of five and gives 2, but is kept in a list of ten. Bandwidth 10 is
    // the last of 11 entries and 11 the first one beyond.
    constexpr Case kCases[] = {
        {5, 10, 5, 2, 10},  // an HD size on a page without HD: entry 2
        {5, 11, 10, 5, -1}, // bandwidth beyond the list: no selection
        {0xFFFFFFFFu, 0xFFFFFFFFu, 10, 2, -1},
    };
    for (const Case& c : kCases) {
        AVPropReport report = Report();
        report.VideoSize = c.videoSize;
        report.bandWidth = c.bandWidth;
        const RemoteDeviceView view = RemoteDeviceView::FromReport(report, c.sizeCount, 11);
        EXPECT_EQ(view.videoSize, c.expectedSize) << c.videoSize;
        EXPECT_EQ(view.bandwidth, c.expectedBandwidth) << c.bandWidth;
    }
}

TEST(RemoteDeviceView, EmptyListsSelectNothing)
{
    // With an empty list there is no first entry to fall back to, so the index must be -1 and not
    // 0.
    const RemoteDeviceView view = RemoteDeviceView::FromReport(AVPropReport{}, 5, 11);
    EXPECT_EQ(view.camera, -1);
    EXPECT_EQ(view.microphone, -1);
    EXPECT_EQ(view.speaker, -1);
}

TEST(RemoteDeviceView, RequestCarriesTheSixIntegers)
{
    // The bandwidth -1, meaning no selection, is sent as it is.
    const AMFVariant request = RemoteDeviceView::MakeRequest(1, 0, 2, 4, 25, -1).ToVariant();
    EXPECT_EQ(request.MapSize(), 6u);
    EXPECT_EQ(request["cameraIndex"].AsInt(), 1);
    EXPECT_EQ(request["ainIndex"].AsInt(), 0);
    EXPECT_EQ(request["aoutIndex"].AsInt(), 2);
    EXPECT_EQ(request["videoSize"].AsInt(), 4);
    EXPECT_EQ(request["videoFps"].AsInt(), 25);
    EXPECT_EQ(request["bw"].AsInt(), -1);
}
