/*
 * Drives a CDataTransfer through the calls a host makes and checks the exact bytes that reach
 * recording viewers. A viewer is added, reset and fed its version line; HostInit then follows once
 * the host info is known. Only after its full-screen request and SendFullScreenFlags does it count
 * as streaming and receive screen sizes and probes. The last tests follow a probe to its
 * acknowledgement and keep probes out of a running update.
 */
#include "CDataTransfer.h"
#include "FakeViewer.h"
#include "LevelTables.h"
#include "StrictUpdateReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kVersion = "RFB 005.005\n";

class DataTransferTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_transfer.Init(DataTransferCallbacks {}), 0); }
    // The transfer thread probes viewers until it ends; the viewers live in the test body.
    void TearDown() override { m_transfer.Shutdown(); }

    // The order matters: the id must be known before its bytes are accepted, and the version line
    // is what makes HostInit due. A failed ASSERT here leaves only this helper, so the calling
    // test still runs on.
    void Handshake(int id, FakeViewer& viewer)
    {
        ASSERT_EQ(m_transfer.AddViewer(id, &viewer), 1);
        ASSERT_EQ(m_transfer.ResetViewer(id, 1), 1);
        ASSERT_EQ(m_transfer.OnViewerData(id, kVersion.data(), int(kVersion.size())), 1);
    }

    // A viewer past its handshake that asked for the full screen and streams.
    void Streaming(int id, FakeViewer& viewer)
    {
        // Set before the handshake so that HostInit goes out during it; a request byte arriving
        // while HostInit is still due is refused.
        m_transfer.SetHostInfo(800, 600, kRemoteFormat8, "PC", 10, "Doc");
        Handshake(id, viewer);
        ASSERT_EQ(m_transfer.OnViewerData(id, "\xE0", 1), 1);
        m_transfer.SendFullScreenFlags();
        ASSERT_TRUE(m_transfer.IsStreaming(id));
    }

    CDataTransfer m_transfer;
};

} // namespace

TEST_F(DataTransferTest, HostInitWaitsForTheCapturesFirstReport)
{
    FakeViewer viewer;
    Handshake(1, viewer);
    EXPECT_TRUE(viewer.Sent(FakeViewer::kHostInit).empty()) << "never a zero-size HostInit";
    m_transfer.SetHostInfo(800, 600, kRemoteFormat8, "PC", 10, "Doc");
    ASSERT_EQ(viewer.Sent(FakeViewer::kHostInit).size(), 1u);
    // 24 fixed bytes plus the two of "PC".
    EXPECT_EQ(viewer.Sent(FakeViewer::kHostInit)[0].size(), 26u);
    ASSERT_EQ(viewer.Sent(FakeViewer::kHostInfo).size(), 1u);
    // The explicit 15 is needed because the text holds zero bytes: three 4-byte fields, with the
    // 10 passed above and the length 3, then "Doc".
    EXPECT_EQ(viewer.Sent(FakeViewer::kHostInfo)[0], std::string("\0\0\0\1\0\0\0\x0A\0\0\0\3Doc", 15));

    // A second viewer after the report gets it at once.
    FakeViewer late;
    Handshake(2, late);
    EXPECT_EQ(late.Sent(FakeViewer::kHostInit).size(), 1u);
}

TEST_F(DataTransferTest, OtherVersionsGetNoHostInit)
{
    m_transfer.SetHostInfo(800, 600, kRemoteFormat8, "PC", 10, "Doc");
    FakeViewer viewer;
    ASSERT_EQ(m_transfer.AddViewer(1, &viewer), 1);
    ASSERT_EQ(m_transfer.ResetViewer(1, 1), 1);
    const std::string old = "RFB 003.008\n";
    EXPECT_EQ(m_transfer.OnViewerData(1, old.data(), int(old.size())), 1);
    EXPECT_TRUE(viewer.Sent(FakeViewer::kHostInit).empty());
    EXPECT_EQ(m_transfer.OnViewerData(1, "\xE0", 1), 0) << "refused while HostInit is due";
}

TEST_F(DataTransferTest, RemovingAndClearingForgetsTheViewer)
{
    m_transfer.SetHostInfo(800, 600, kRemoteFormat8, "PC", 10, "Doc");
    FakeViewer viewer;
    Handshake(1, viewer);
    EXPECT_EQ(m_transfer.RemoveViewer(77), 1) << "unknown ids are fine";
    EXPECT_TRUE(m_transfer.HasViewer(1));
    EXPECT_EQ(m_transfer.RemoveViewer(1), 1);
    EXPECT_FALSE(m_transfer.HasViewer(1));
    EXPECT_EQ(m_transfer.OnViewerData(1, "\xE0", 1), 0);
    // The same recorder serves again under a new id, so ClearViewers has someone to forget.
    Handshake(2, viewer);
    EXPECT_EQ(m_transfer.ClearViewers(), 1);
    EXPECT_FALSE(m_transfer.HasViewer(2));
}

TEST_F(DataTransferTest, ScreenSizeGoesToTheStreamingViewerOnly)
{
    m_transfer.SetHostInfo(800, 600, kRemoteFormat8, "PC", 10, "Doc");
    FakeViewer viewer;
    Handshake(1, viewer);
    EXPECT_EQ(m_transfer.SendScreenSize(1024, 768), 0);
    EXPECT_TRUE(viewer.Sent(FakeViewer::kScreenSize).empty()) << "nobody streams: nothing sent";
    EXPECT_EQ(m_transfer.OnViewerData(1, "\xE0", 1), 1);
    m_transfer.SendFullScreenFlags();
    EXPECT_TRUE(m_transfer.IsStreaming(1));
    EXPECT_EQ(m_transfer.SendScreenSize(1024, 768), 0);
    ASSERT_EQ(viewer.Sent(FakeViewer::kScreenSize).size(), 1u);
    // Two 16-bit sizes, high byte first, follow the code and a zero: 1024 is 04 00 and 768 is 03
    // 00.
    EXPECT_EQ(viewer.Sent(FakeViewer::kScreenSize)[0], std::string("\x04\0\x04\0\x03\0", 6));
}

TEST_F(DataTransferTest, ProbesGoToStreamingViewersAndAcksReachTheEstimator)
{
    FakeViewer viewer;
    Streaming(4, viewer);
    m_transfer.SendProbe();
    const auto sent = viewer.Sent(FakeViewer::kUpdate);
    ASSERT_EQ(sent.size(), 1u);
    // Code 0x22, sequence 1, two zeros, then a 32-bit value of 4, the id this viewer was added
    // under. The acknowledgement below repeats all but the code, which is 0x20.
    EXPECT_EQ(sent[0], std::string("\x22\x01\0\0\0\0\0\x04", 8));
    EXPECT_EQ(m_transfer.Estimator()->ExpectedAcks(), 1);
    const std::string ack("\x20\x01\0\0\0\0\0\x04", 8);
    EXPECT_EQ(m_transfer.OnViewerData(4, ack.data(), int(ack.size())), 1);
    // The acknowledgement may be counted after OnViewerData has returned, so this polls for up to
    // 2000 x 5 ms, ten seconds.
    for (int i = 0; i < 2000 && m_transfer.Estimator()->ReceivedAcks() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(m_transfer.Estimator()->ReceivedAcks(), 1);
}

TEST_F(DataTransferTest, AProbeDuringAnUpdateWaitsForItsEnd)
{
    FakeViewer viewer;
    Streaming(4, viewer);
    // A header for two rectangles, and a rectangle of 8 x 8 at 0, 0 (encoding 0).
    const std::string header("\0\0\0\2", 4);
    // The length field 0x0C is 12: eight bytes of position and size plus four of payload.
    const std::string rect("\x1E\0\0\x0C\0\0\0\0\0\x08\0\x08\0\0\0\0", 16);
    ASSERT_TRUE(m_transfer.BeginUpdate());
    m_transfer.SendUpdate(header.data(), int(header.size()));
    // Written out at once, its 0x22 would stand where the reader expects the first of the two
    // announced rectangles.
    m_transfer.SendProbe(); // the transfer thread's timer, right after the header
    m_transfer.SendUpdate(rect.data(), int(rect.size()));
    m_transfer.SendUpdate(rect.data(), int(rect.size()));
    m_transfer.EndUpdate();

    StrictUpdateReader reader;
    for (const std::string& message : viewer.Sent(FakeViewer::kUpdate))
        reader.Feed(message);
    EXPECT_EQ(reader.Error(), "");
    EXPECT_EQ(reader.WholeUpdates(), 1);
    EXPECT_GE(reader.Probes(), 1) << "the probe went out after the update";
    EXPECT_FALSE(reader.InUpdate());
}
