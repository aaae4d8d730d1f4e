#include "MediaWindowBridge.h"
#include "RtmpClient.h"
#include "UiTestApplication.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A client that only records which windows were detached.
class DetachRecordingClient final : public CRtmpClient
{
public:
    bool Initialize() override { return true; }
    bool IsProxyEnabled() override { return false; }
    bool GetDefaultProxy(std::string*, std::string*) override { return false; }
    void SetEventSink(IRtmpClientSink*) override {}
    void SetProxy(int, const std::string&, int, const std::string&, const std::string&) override {}
    bool Connect(const AMFVariant&, const ConnectInfo&) override { return false; }
    bool Call(const std::string&, const AMFVariant&) override { return false; }
    void Close(int) override {}
    void Disconnect() override {}
    void SetConnectTimeout(int) override {}
    void DetachWindow(IMediaWindow* window) override { detached.push_back(window); }

    std::vector<IMediaWindow*> detached;
};

template <typename Condition>
bool SpinUntil(Condition condition)
{
    for (int i = 0; i < 2000 && !condition(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return condition();
}

std::vector<uint32_t> Solid(int width, int height, uint32_t colour)
{
    return std::vector<uint32_t>(static_cast<size_t>(width) * height, colour);
}

class MediaWindowBridgeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureUiTestApplication(); }
};

} // namespace

TEST_F(MediaWindowBridgeTest, FramesFromAnotherThreadAreShownLatestFirst)
{
    QWidget view;
    view.resize(64, 48);
    MediaWindowBridge bridge(&view, nullptr, nullptr);
    int changes = 0;
    QObject::connect(&bridge, &MediaWindowBridge::FrameChanged, [&] { ++changes; });

    std::thread client([&] {
        for (uint32_t i = 1; i <= 50; ++i) {
            auto pixels = Solid(32, 24, 0xFF000000u | i);
            bridge.PresentVideoFrame(pixels.data(), 32, 24, 32 * 4);
        }
    });
    client.join();
    ASSERT_TRUE(SpinUntil([&] { return !bridge.CurrentFrame().isNull(); }));
    EXPECT_EQ(bridge.CurrentFrame().pixel(5, 5), 0xFF000000u | 50) << "the latest frame wins";
    EXPECT_EQ(bridge.FramesPresented(), 50u);
    EXPECT_GE(changes, 1);
    EXPECT_LT(changes, 50) << "frames handed over faster than shown are skipped";
    view.grab(); // paints through the bridge without trouble

    bridge.ClearVideo();
    ASSERT_TRUE(SpinUntil([&] { return bridge.CurrentFrame().isNull(); }));
}

TEST_F(MediaWindowBridgeTest, RowsAreReadWithTheirStrideAndBadFramesIgnored)
{
    MediaWindowBridge bridge(nullptr, nullptr, nullptr);
    // Two rows of 2 pixels, each row padded to 3 pixels.
    const uint32_t pixels[] = {0xFF111111, 0xFF222222, 0xDEADBEEF, 0xFF333333, 0xFF444444, 0xDEADBEEF};
    bridge.PresentVideoFrame(pixels, 2, 2, 12);
    ASSERT_TRUE(SpinUntil([&] { return !bridge.CurrentFrame().isNull(); }));
    EXPECT_EQ(bridge.CurrentFrame().pixel(0, 1), 0xFF333333u);
    EXPECT_EQ(bridge.CurrentFrame().pixel(1, 1), 0xFF444444u);

    bridge.PresentVideoFrame(nullptr, 2, 2, 8);
    bridge.PresentVideoFrame(pixels, 0, 2, 8);
    bridge.PresentVideoFrame(pixels, 3, 2, 8); // stride shorter than a row
    EXPECT_EQ(bridge.FramesPresented(), 1u);
}

TEST_F(MediaWindowBridgeTest, MessagesArePostedAndDestructionDetaches)
{
    std::vector<std::pair<UINT, LPARAM>> received;
    CMessageWindow receiver([&](UINT message, WPARAM wParam, LPARAM lParam) {
        received.emplace_back(message, static_cast<LPARAM>(wParam) * 100 + lParam);
        return LRESULT{0};
    });
    DetachRecordingClient client;
    auto bridge = std::make_unique<MediaWindowBridge>(nullptr, &receiver, &client);
    IMediaWindow* window = bridge.get();
    std::thread([&] { window->PostWindowMessage(WM_VIDEO_WND_REFRESH, 7, 1); }).join();
    EXPECT_TRUE(received.empty()) << "posted, not delivered during the call";
    ASSERT_TRUE(SpinUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received.front().first, WM_VIDEO_WND_REFRESH);
    EXPECT_EQ(received.front().second, 701);

    bridge.reset();
    ASSERT_EQ(client.detached.size(), 1u);
    EXPECT_EQ(client.detached.front(), window);
}
