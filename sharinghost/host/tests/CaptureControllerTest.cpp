#include "CCaptureController.h"
#include "CSyntheticWindows.h"
#include "CaptureMessages.h"
#include "ICaptureBackend.h"
#include "ThreadMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A capture object that only counts its cycles and answers what the test says.
class CountingCapture : public ICaptureObject {
public:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM) override
    {
        if (message == WM_CAPTURE_UPDATE) {
            lastSkipped = static_cast<unsigned>(wParam);
            ++cycles;
        }
        return 0;
    }
    int Init(int) override { return 0; }
    void Teardown() override {}
    void SetHiddenWindow(IDisplayChangeSink*) override {}
    void SetMaskColors(std::uint32_t, std::uint32_t) override {}
    int QuietPeriods() override { return quiet; }

    std::atomic<int> cycles { 0 };
    std::atomic<unsigned> lastSkipped { 0 };
    std::atomic<int> quiet { 0 };
};

class CountingBackend : public ICaptureBackend {
public:
    std::unique_ptr<ICaptureObject> CreateHookCapture(const CaptureParams&) override
    {
        auto capture = std::make_unique<CountingCapture>();
        object = capture.get();
        return capture;
    }
    std::unique_ptr<ICaptureObject> CreateDriverCapture(const CaptureParams&) override { return nullptr; }
    IWindowSystem& Windows() override { return m_windows; }
    void InjectKey(std::uint32_t, bool) override {}
    void InjectPointer(int, int, std::uint8_t) override {}

    std::atomic<CountingCapture*> object { nullptr };

private:
    CSyntheticWindows m_windows;
};

std::atomic<bool> g_waiting { false };
bool Waiting() { return g_waiting; }

void OnUpdate(const UpdateInfo*) {}
void OnInit(int, int, int, int, int, int, int, int, int, int) {}
void OnPixelFormat(int, int, int, int, int, int, int) {}
void OnScreenSize(std::uint16_t, std::uint16_t) {}
void OnFullRefresh() {}
void OnError(int) {}

bool WaitFor(const std::function<bool()>& done)
{
    const auto deadline = Clock::now() + 20s;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class CaptureControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCaptureController::SetBackend(&m_backend);
        static int module;
        const CaptureParams params { &module, 1, 0, OnUpdate, OnInit, OnPixelFormat, OnScreenSize, OnFullRefresh,
                                     OnError };
        m_controller = CCaptureController::Instance();
        m_controller->SetPeriod(10);
        ASSERT_EQ(m_controller->SetParams(&params), 0);
        ASSERT_EQ(m_controller->StartCapture(), 0);
        ASSERT_EQ(m_controller->RequestFullRefresh(), 0);
        ASSERT_NE(m_backend.object.load(), nullptr);
    }
    void TearDown() override
    {
        CCaptureController::Destroy();
        CCaptureController::SetBackend(nullptr);
        CCaptureController::SetWaitingCheck(nullptr);
        g_waiting = false;
    }
    CountingCapture& Object() { return *m_backend.object.load(); }

    CountingBackend m_backend;
    CCaptureController* m_controller = nullptr;
};

TEST_F(CaptureControllerTest, AStillCaptureSkipsPeriodsUntilARequestWakesIt)
{
    // Every period while the object allows no quiet.
    ASSERT_TRUE(WaitFor([&] { return Object().cycles >= 5; }));
    Object().quiet = 1000;
    // A cycle that was running asked before the change: wait for the first cycle that asked after it.
    ASSERT_TRUE(WaitFor([&, last = Object().cycles.load(), since = Clock::now()]() mutable {
        if (Object().cycles != last) {
            last = Object().cycles;
            since = Clock::now();
        }
        return Clock::now() - since > 100ms;
    }));
    const int before = Object().cycles;
    std::this_thread::sleep_for(300ms); // thirty periods of a still screen
    // Every period would make thirty; a slow machine may let one that was due slip in.
    EXPECT_LE(Object().cycles - before, 2);
    // A full-refresh request (a viewer joining) does not wait out the quiet periods,
    // and the cycle tells the object how many periods passed without one.
    const int woken = Object().cycles;
    ASSERT_EQ(m_controller->RequestFullRefresh(), 0);
    ASSERT_TRUE(WaitFor([&] { return Object().cycles > woken; }));
    EXPECT_GE(Object().lastSkipped.load(), 2u);
}

TEST_F(CaptureControllerTest, WhatWaitsForACycleKeepsThePeriod)
{
    // Deferred areas go out with the next cycles even on a still screen.
    CCaptureController::SetWaitingCheck(Waiting);
    g_waiting = true;
    Object().quiet = 1000;
    const int before = Object().cycles;
    ASSERT_TRUE(WaitFor([&] { return Object().cycles >= before + 10; }));
}

} // namespace
