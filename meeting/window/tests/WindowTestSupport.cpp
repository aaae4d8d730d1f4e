#include "WindowTestSupport.h"

#include "CMeetingApp.h"
#include "WidgetTestApplication.h"

namespace {

CRtmpClient* GetTestClient()
{
    return &TestMediaClient();
}

} // namespace

MediaClientRecorder& TestMediaClient()
{
    static MediaClientRecorder client;
    return client;
}

bool HasOperation(const std::string& operation)
{
    for (const std::string& done : TestMediaClient().Operations()) {
        if (done == operation)
            return true;
    }
    return false;
}

bool WaitUntilClientDelivered(int limitMs)
{
    return WaitUntil([] { return TestMediaClient().WaitUntilDelivered(std::chrono::milliseconds(0)); }, limitMs);
}

AMFVariant LastConnectInfo()
{
    AMFVariant info;
    for (const MediaCall& call : TestMediaClient().Calls()) {
        if (call.operation == "Connect")
            info = call.arguments[1u];
    }
    return info;
}

void ResetTestMediaClient()
{
    WaitUntilClientDelivered();
    TestMediaClient().ClearCalls();
    TestMediaClient().SetDesktopProxy(false);
}

void EnsureWindowTestApplication()
{
    if (WidgetTestApplication::Ensure("meeting_window_tests"))
        theApp.m_pfnGetRtmpClient = &GetTestClient;
}

bool WaitUntil(const std::function<bool()>& done, int limitMs)
{
    return WidgetTestApplication::WaitUntil(done, limitMs);
}
