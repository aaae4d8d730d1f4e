/*
 * Sends calls through the web-service client to two test servers, one for each base address, and
 * checks the replies that come back as window messages. A test queues its requests and then calls
 * WaitFor, which runs the Qt event loop on the test thread until enough messages have arrived. The
 * reply window keeps them in order of arrival, so tests compare the order of replies by index and
 * tell them apart by the id in the request record.
 */
#include "CWebServiceClient.h"
#include "WebServiceCalls.h"

#include "LoopbackPort.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::string kGateway = "/amfphp/json.php";

void EnsureApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        // QCoreApplication keeps references to argc and argv for as long as it lives, hence the
        // statics. The object itself is never deleted, and later calls find it through instance().
        static int argc = 1;
        static char name[] = "foundation_web_tests";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
}

struct Delivered
{
    UINT message;
    WebServiceReply reply;
};

// A window that keeps every web-service message it receives.
class ReplyWindow
{
public:
    ReplyWindow()
        : m_window([this](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
              m_delivered.push_back({message, AdoptWebServiceReply(wParam, lParam)});
              return 0;
          })
    {
    }
    HWND Handle() { return &m_window; }
    // Runs the event loop until `count` messages arrived (bounded).
    bool WaitFor(size_t count, int rounds = 3000)
    {
        // Each round sleeps 2 ms, so the default 3000 rounds last at least 6 seconds before the
        // wait gives up. More than `count` messages may have arrived on return.
        for (int i = 0; i < rounds && m_delivered.size() < count; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        return m_delivered.size() >= count;
    }
    std::vector<Delivered>& Messages() { return m_delivered; }

private:
    std::vector<Delivered> m_delivered;
    // Declared after m_delivered and so destroyed first: the window's callback cannot run on a
    // list that is already gone.
    CMessageWindow m_window;
};

class CWebServiceClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override
    {
        ASSERT_TRUE(web.Start());
        ASSERT_TRUE(docs.Start());
        web.Route(kGateway + "/Meeting.GetMeetingProp", HttpReply::Json(R"({"layout":1})"));
        web.Route(kGateway + "/Config.getversion", HttpReply::Json("true"));
        docs.Route(kGateway + "/Meeting.GetMeetingDocList", HttpReply::Json("[]"));
        client.SetNotifyWindow(window.Handle());
    }
    // Releases the window while it still exists. A test that made another window the current one
    // has to release that one itself.
    void TearDown() override { client.ReleaseNotifyWindow(window.Handle()); }

    TestHttpServer web;
    TestHttpServer docs;
    ReplyWindow window;
    // Declared last and so destroyed first, while the window and both servers are still there.
    CWebServiceClient client;
};

TEST_F(CWebServiceClientTest, BuildersReachTheirServersAndRepliesComeBackInOrder)
{
    CallWebService(client, web.BaseUrl(), 7, "Meeting", "GetMeetingProp", "m1");
    AMFVariant version;
    version.PushToArray(20131204);
    version.PushToArray(1);
    CallWebServiceArray(client, web.BaseUrl(), 8, "Config", "getversion", version);
    CallWebServiceBase2(client, docs.BaseUrl(), 9, "Meeting", "GetMeetingDocList", "m1");

    ASSERT_TRUE(window.WaitFor(3));
    // The third call goes to the other server, yet its reply still comes third: the calls keep the
    // order in which they were posted, across both base addresses.
    const int ids[] = {7, 8, 9};
    for (size_t i = 0; i < 3; ++i) {
        const auto& delivered = window.Messages()[i];
        EXPECT_EQ(delivered.message, WM_WEBSERVICE_REPLY);
        ASSERT_TRUE(delivered.reply.request && delivered.reply.result);
        EXPECT_EQ((*delivered.reply.request)["id"].AsInt(), ids[i]);
        EXPECT_TRUE((*delivered.reply.result)["success"].AsBool()) << i;
    }
    EXPECT_EQ((*window.Messages()[0].reply.result)["result"]["layout"].AsInt(), 1);
    // Each array element becomes a numbered field holding its JSON text, here 20131204 as field 0
    // and 1 as field 1.
    EXPECT_EQ(web.LastRequest(kGateway + "/Config.getversion")->body, "0=20131204&1=1");
    EXPECT_EQ(docs.RequestCount(kGateway + "/Meeting.GetMeetingDocList"), 1u);
}

TEST_F(CWebServiceClientTest, TimedOutCallIsAnsweredBeforeTheNextOne)
{
    HttpReply slow = HttpReply::Json("{}");
    slow.delayMs = 60000;
    web.Route(kGateway + "/Meeting.Slow", slow);
    // 300 ms against a delay of 60 seconds: the first call can only end by its time-out, and well
    // within the bound of WaitFor.
    client.SetTimeoutMs(300);
    client.SetBaseUrl(web.Url(kGateway));
    client.PostCall(MakeWebServiceRequest(1, "Meeting", "Slow", 0));
    client.PostCall(MakeWebServiceRequest(2, "Meeting", "GetMeetingProp", 0));

    ASSERT_TRUE(window.WaitFor(2));
    EXPECT_EQ((*window.Messages()[0].reply.request)["id"].AsInt(), 1);
    EXPECT_FALSE((*window.Messages()[0].reply.result)["success"].AsBool());
    EXPECT_EQ((*window.Messages()[1].reply.request)["id"].AsInt(), 2);
    EXPECT_TRUE((*window.Messages()[1].reply.result)["success"].AsBool());
}

TEST_F(CWebServiceClientTest, NewNotifyWindowGetsRepliesToEarlierRequests)
{
    HttpReply slowish = HttpReply::Json("{}");
    // The delay leaves time to change the window before the first reply is ready; the second
    // request waits behind it.
    slowish.delayMs = 200;
    web.Route(kGateway + "/Meeting.Slowish", slowish);
    CallWebService(client, web.BaseUrl(), 1, "Meeting", "Slowish", 0);
    CallWebService(client, web.BaseUrl(), 2, "Meeting", "GetMeetingProp", 0);
    ReplyWindow other;
    client.SetNotifyWindow(other.Handle());

    ASSERT_TRUE(other.WaitFor(2));
    EXPECT_TRUE(window.Messages().empty());
    client.ReleaseNotifyWindow(window.Handle()); // not the current one: no effect
    CallWebService(client, web.BaseUrl(), 3, "Meeting", "GetMeetingProp", 0);
    ASSERT_TRUE(other.WaitFor(3));
    // `other` ends with this test, and TearDown releases only the fixture's window.
    client.ReleaseNotifyWindow(other.Handle());
}

TEST_F(CWebServiceClientTest, GetJsonComesBackWithoutRequestRecord)
{
    // The braces are cut out of the script statement first, so {"city":"X"} is what gets parsed.
    web.Route("/iplookup.js", HttpReply::Text("var remote_ip_info = {\"city\":\"X\"};"));
    client.PostGetJson(web.Url("/iplookup.js"));
    ASSERT_TRUE(window.WaitFor(1));
    const auto& delivered = window.Messages()[0];
    EXPECT_EQ(delivered.message, WM_WEBSERVICE_GETJSON);
    EXPECT_EQ(delivered.reply.request, nullptr);
    EXPECT_EQ((*delivered.reply.result)["result"]["city"].AsString(), "X");
}

TEST_F(CWebServiceClientTest, SwitchingProxyOffTakesEffectAtOnce)
{
    const std::string deadProxyPort = std::to_string(FreeLoopbackPort());
    client.SetProxy(1, "127.0.0.1", deadProxyPort, "user", "password");
    CallWebService(client, web.BaseUrl(), 1, "Meeting", "GetMeetingProp", 0);
    // The first reply is awaited before the proxy is switched off, so the change cannot reach the
    // call that is meant to fail.
    ASSERT_TRUE(window.WaitFor(1));
    client.SetProxy(0, "", "", "", "");
    CallWebService(client, web.BaseUrl(), 2, "Meeting", "GetMeetingProp", 0);
    ASSERT_TRUE(window.WaitFor(2));
    EXPECT_FALSE((*window.Messages()[0].reply.result)["success"].AsBool());
    EXPECT_TRUE((*window.Messages()[1].reply.result)["success"].AsBool());
}

TEST_F(CWebServiceClientTest, StoppedClientRefusesButStillAnswers)
{
    client.Shutdown();
    // The refusal is reported twice: as E_FAIL to the caller and as a failed reply with the
    // request record, so a handler that waits for id 4 still gets its answer.
    EXPECT_EQ(client.PostCall(MakeWebServiceRequest(4, "Meeting", "GetMeetingProp", 0)), E_FAIL);
    ASSERT_TRUE(window.WaitFor(1));
    EXPECT_EQ((*window.Messages()[0].reply.request)["id"].AsInt(), 4);
    EXPECT_FALSE((*window.Messages()[0].reply.result)["success"].AsBool());
}

TEST_F(CWebServiceClientTest, RepliesWithoutWindowAreDropped)
{
    client.ReleaseNotifyWindow(window.Handle());
    CallWebService(client, web.BaseUrl(), 1, "Meeting", "GetMeetingProp", 0);
    client.SetNotifyWindow(nullptr);
    client.Shutdown(); // the reply found no window; nothing may be left behind
    // This wait is meant to run out: 20 rounds, at least 40 ms, give a stray message the chance to
    // show up.
    window.WaitFor(1, 20);
    EXPECT_TRUE(window.Messages().empty());
}

TEST(CWebServiceClientSingleton, GetInstanceKeepsOneClientUntilDestroyed)
{
    CWebServiceClient* first = CWebServiceClient::GetInstance();
    EXPECT_EQ(CWebServiceClient::GetInstance(), first);
    // GetInstance hands out a client that is already running, with no separate start.
    EXPECT_TRUE(first->IsRunning());
    CWebServiceClient::DestroyInstance();
    CWebServiceClient::DestroyInstance(); // a second call finds nothing
}

} // namespace
