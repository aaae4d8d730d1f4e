// A public RFB client (vncsnapshot, from Debian) sees the shared picture through
// the gateway: synthetic screen -> libMorrel's host -> viewer core -> gateway.
#include "CCaptureController.h"
#include "CRfbGateway.h"
#include "CShareHost.h"
#include "CShareSession.h"
#include "CSyntheticBackend.h"
#include "ChildProcess.h"
#include "ConnectedViewer.h"
#include "JpegDecompressor.h"
#include "SyntheticScreen.h"
#include "TempDir.h"
#include "ThreadMessage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct SnapshotCase {
    const char* name;
    const char* encodings;
    int colourDepth;
    double meanError;
};

class GatewaySnapshotTest : public ::testing::TestWithParam<SnapshotCase> {
protected:
    void SetUp() override
    {
        EnsureThreadQueue();
        SyntheticFrame frame;
        frame.width = kWidth;
        frame.height = kHeight;
        frame.pixels = SyntheticScreen::Make(SyntheticScreen::Kind::Mixed, kWidth, kHeight, 5);
        m_backend = std::make_unique<CSyntheticBackend>(frame);
        CCaptureController::SetBackend(m_backend.get());
        CShareSession::SetBandwidthAdaptation(false);
        m_host = CShareHost::Instance();
        m_host->SetFrameRate(100);
        m_host->SetShareTarget(0, 0, 0, 0);
    }
    void TearDown() override
    {
        m_gateway.Stop();
        m_host->Stop();
        CCaptureController::SetBackend(nullptr);
    }

    std::unique_ptr<CSyntheticBackend> m_backend;
    CShareHost* m_host = nullptr;
    // Kept until TearDown has stopped the host, whose threads call it until then.
    std::unique_ptr<ConnectedViewer> m_viewer;
    CRfbGateway m_gateway;
};

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_P(GatewaySnapshotTest, VncsnapshotSeesTheSharedPicture)
{
    const SnapshotCase& c = GetParam();
    ASSERT_EQ(m_host->Start(0), 1);
    m_viewer = std::make_unique<ConnectedViewer>(m_host, 1);
    ConnectedViewer& viewer = *m_viewer;
    ASSERT_EQ(m_host->AddViewer(1, &viewer.fake), 1);
    ASSERT_EQ(m_host->ResetViewer(1, 1), 1);
    ASSERT_TRUE(viewer.PumpUntil([&] { return viewer.core.GetState() == CShareViewerCore::kNormal; }));
    if (c.colourDepth == 8)
        ASSERT_EQ(m_host->SetColorDepth(8), 0);
    viewer.core.SendFullScreenRequest();
    ASSERT_TRUE(viewer.PumpUntil([&] {
        return viewer.core.UpdatesCompleted() >= 1 && viewer.core.Format().bitsPerPixel == c.colourDepth;
    })) << viewer.core.Error();
    // The share's picture as the viewer holds it, scaled to 8 bits a component.
    const std::vector<std::uint32_t> picture = viewer.core.Picture();
    m_gateway.Picture().Set(picture, kWidth, kHeight);
    const std::uint16_t port = m_gateway.Start();
    ASSERT_NE(port, 0);

    TempDir folder;
    ASSERT_TRUE(folder.Valid());
    const auto snapshot = folder.File("snapshot.jpg");
    ChildProcess client;
    ASSERT_TRUE(client.Start("vncsnapshot",
                             {"-quiet", "-nocursor", "-encodings", c.encodings, "-vncQuality", "9",
                              "127.0.0.1::" + std::to_string(port), snapshot.string()},
                             folder.File("vncsnapshot.log").string()))
        << "vncsnapshot is in scripts/packages.txt";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (client.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(client.Running()) << "vncsnapshot did not finish";
    EXPECT_GE(m_gateway.ClientsServed(), 1);

    const auto jpeg = ReadFile(snapshot);
    ASSERT_FALSE(jpeg.empty()) << "no snapshot; see " << folder.File("vncsnapshot.log");
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(JpegDecompressor().Decompress(jpeg.data(), jpeg.size(), kWidth, kHeight, rgb));
    long long sum = 0;
    int largest = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const int channels[3] = {int(picture[i] >> 16 & 0xFF), int(picture[i] >> 8 & 0xFF), int(picture[i] & 0xFF)};
        for (int k = 0; k < 3; ++k) {
            const int d = std::abs(channels[k] - int(rgb[3 * i + k]));
            sum += d;
            largest = std::max(largest, d);
        }
    }
    const double mean = double(sum) / (3.0 * double(picture.size()));
    RecordProperty("mean_error", std::to_string(mean));
    EXPECT_LE(mean, c.meanError) << "largest " << largest;
}

INSTANTIATE_TEST_SUITE_P(Peers, GatewaySnapshotTest,
                         ::testing::Values(SnapshotCase {"Tight16", "tight", 16, 2.0},
                                           SnapshotCase {"Raw16", "raw", 16, 2.0},
                                           SnapshotCase {"Tight8", "tight", 8, 2.0}),
                         [](const auto& info) { return std::string(info.param.name); });
