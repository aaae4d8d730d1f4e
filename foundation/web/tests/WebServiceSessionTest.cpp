/*
 * Exercises WebServiceSession against a test server: service calls sent as POST, plain JSON
 * fetches, the session cookie, timeouts and proxies. A call goes to the gateway path plus
 * "/Service.Method" and comes back as a variant with "success", "answered" and, when it worked,
 * "result". The tests check both that variant and the request the server recorded. One session
 * object serves all calls of a test, so cookies and connection settings can carry over from call
 * to call, and several tests depend on that order.
 */
#include "WebServiceSession.h"

#include "LoopbackPort.h"
#include "MicrosocksFixture.h"
#include "TestHttpServer.h"
#include "TinyproxyFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kGateway = "/amfphp/json.php";

// Builds the call record. The service and method names end up in the address, joined by a dot, and
// param supplies the body.
AMFVariant Request(const std::string& service, const std::string& method, const AMFVariant& param)
{
    AMFVariant request;
    request.IsArray(true);
    request["id"] = 3;
    request["serviceName"] = service;
    request["methodName"] = method;
    request["param"] = param;
    return request;
}

// The framework makes a new fixture for each test, so a cookie or proxy set in one test does not
// reach the next.
class WebServiceSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(session.Valid());
        options.timeoutMs = 5000;
        server.Route(kGateway + "/Meeting.GetMeetingProp", HttpReply::Json(R"({"m_layout":2,"name":"x"})"));
    }

    // The usual call of these tests. It reads the options when it runs, so a test changes them
    // first and then calls again. The false sends param as one single argument.
    std::unique_ptr<AMFVariant> CallProp()
    {
        return session.Call(server.Url(kGateway), Request("Meeting", "GetMeetingProp", "m1"), false, options);
    }

    TestHttpServer server;
    WebServiceSession session;
    WebServiceSession::Options options;
};

TEST_F(WebServiceSessionTest, CallPostsToServiceMethodAndConvertsReply)
{
    const auto result = CallProp();
    ASSERT_TRUE((*result)["success"].AsBool());
    EXPECT_EQ((*result)["result"]["m_layout"].AsInt(), 2);
    EXPECT_EQ((*result)["result"]["name"].AsString(), "x");

    const auto request = server.LastRequest(kGateway + "/Meeting.GetMeetingProp");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->Header("Content-Type"), "application/x-www-form-urlencoded");
    // Decoded this is 0="m1": the argument's position as the key and its JSON text, quotes
    // included, as the value.
    EXPECT_EQ(request->body, "0=%22m1%22");
}

TEST_F(WebServiceSessionTest, SessionCookieOfTheLoginGoesWithLaterCalls)
{
    HttpReply login = HttpReply::Json("true");
    // Just the name and value come back in later requests; Path and HttpOnly are directions for
    // the client.
    login.headers.push_back({"Set-Cookie", "TESSALYSESSION=abc123; Path=/; HttpOnly"});
    server.Route(kGateway + "/LoginMeeting.UserLogin", login);
    ASSERT_TRUE((*session.Call(server.Url(kGateway), Request("LoginMeeting", "UserLogin", "u"), false,
                               options))["success"].AsBool());
    // The login itself must go out without a cookie, which shows that the one seen below came from
    // its reply.
    EXPECT_TRUE(server.LastRequest(kGateway + "/LoginMeeting.UserLogin")->Header("Cookie").empty());

    ASSERT_TRUE((*CallProp())["success"].AsBool());
    EXPECT_EQ(server.LastRequest(kGateway + "/Meeting.GetMeetingProp")->Header("Cookie"), "TESSALYSESSION=abc123");
}

TEST_F(WebServiceSessionTest, BodyForms)
{
    AMFVariant args;
    args.PushToArray(1);
    args.PushToArray("a b");
    // Each element becomes an argument of its own, numbered from 0, and a space is written as %20,
    // not as a plus sign. An empty array gives an empty body.
    EXPECT_EQ(session.ArrayCallBody(args), "0=1&1=%22a%20b%22");
    EXPECT_EQ(session.ArrayCallBody(AMFVariant::MakeArray()), "");
    // The & and = inside the value must be escaped, or the server would read a second argument
    // from them.
    EXPECT_EQ(session.CallBody("a&b=c"), "0=%22a%26b%3Dc%22");

    server.Route(kGateway + "/LoginMeeting.UserLogin", HttpReply::Json("true"));
    // The true sends the elements of args separately; with false the whole array would be argument
    // 0.
    const auto result = session.Call(server.Url(kGateway), Request("LoginMeeting", "UserLogin", args), true, options);
    EXPECT_TRUE((*result)["success"].AsBool());
    EXPECT_EQ(server.LastRequest(kGateway + "/LoginMeeting.UserLogin")->body, "0=1&1=%22a%20b%22");
}

TEST_F(WebServiceSessionTest, FailuresGiveSuccessFalseWithoutResult)
{
    struct Case
    {
        const char* what;
        HttpReply reply;
    };
    // The 500 and 404 cases carry valid JSON, so they show that the status decides and not just
    // whether the body can be parsed.
    const Case cases[] = {
        {"reply is not JSON", HttpReply::Text("<html>oops</html>")},
        {"error status with a JSON body", HttpReply::Json(R"({"error":"x"})", 500)},
        {"not found", HttpReply::Json("{}", 404)},
        {"redirect is not followed", HttpReply::Redirect("/elsewhere")},
    };
    for (const Case& c : cases) {
        server.Route(kGateway + "/Meeting.GetMeetingProp", c.reply);
        const auto result = CallProp();
        EXPECT_FALSE((*result)["success"].AsBool()) << c.what;
        EXPECT_FALSE(result->HasKey("result")) << c.what;
        // "answered" tells a bad reply from no reply at all; UnreachableServerFails has the
        // opposite case.
        EXPECT_TRUE((*result)["answered"].AsBool()) << c.what << ": the server was reached";
    }
}

TEST_F(WebServiceSessionTest, UnreachableServerFails)
{
    // A port on which nothing listens, so the connection is refused rather than left to time out.
    const uint16_t closed = FreeLoopbackPort();
    const auto result = session.Call("http://127.0.0.1:" + std::to_string(closed) + kGateway,
                                     Request("Meeting", "GetMeetingProp", 1), false, options);
    EXPECT_FALSE((*result)["success"].AsBool());
    EXPECT_FALSE((*result)["answered"].AsBool()) << "nothing answered";
}

TEST_F(WebServiceSessionTest, SlowReplyTimesOutAndTheNextCallWorks)
{
    HttpReply slow = HttpReply::Json("{}");
    slow.delayMs = 60000;
    server.Route(kGateway + "/Meeting.Slow", slow);
    // The server holds the reply for 60 seconds, so 300 ms is certain to run out first.
    options.timeoutMs = 300;
    EXPECT_FALSE((*session.Call(server.Url(kGateway), Request("Meeting", "Slow", 1), false, options))["success"].AsBool());
    // The array form and the JSON fetch are bounded too.
    EXPECT_FALSE((*session.Call(server.Url(kGateway), Request("Meeting", "Slow", AMFVariant::MakeArray()), true,
                                options))["success"].AsBool());
    server.Route("/slowjson", slow);
    EXPECT_FALSE((*session.GetJson(server.Url("/slowjson"), options))["success"].AsBool());

    // The same session is used again with the normal limit: a timed-out transfer must not spoil
    // the next one.
    options.timeoutMs = 5000;
    EXPECT_TRUE((*CallProp())["success"].AsBool());
}

TEST_F(WebServiceSessionTest, GetJsonCutsTheWrappedObject)
{
    // The text around the braces is cut away, so a script assignment can be read as JSON. Without
    // braces, as in /nobrace, the fetch fails.
    server.Route("/ip", HttpReply::Text("var remote_ip_info = {\"a\": 1};"));
    server.Route("/nobrace", HttpReply::Text("var x = 1;"));
    server.Route("/error", HttpReply::Text("{\"a\": 1}", 503));
    // A POST before must not turn the fetch into a POST.
    CallProp();

    const auto found = session.GetJson(server.Url("/ip"), options);
    ASSERT_TRUE((*found)["success"].AsBool());
    EXPECT_EQ((*found)["result"]["a"].AsInt(), 1);
    const auto request = server.LastRequest("/ip");
    EXPECT_EQ(request->method, "GET");
    EXPECT_TRUE(request->body.empty());

    EXPECT_FALSE((*session.GetJson(server.Url("/nobrace"), options))["success"].AsBool());
    EXPECT_FALSE((*session.GetJson(server.Url("/error"), options))["success"].AsBool());
    // Addresses of local files are refused; the fetch is for HTTP.
    EXPECT_FALSE((*session.GetJson("file:///etc/passwd", options))["success"].AsBool());
}

TEST_F(WebServiceSessionTest, ThroughTinyproxyWithBasicAuthThenWithoutProxy)
{
    TinyproxyFixture proxy;
    ASSERT_TRUE(proxy.Start("alice", "secret"));
    options.proxy = {1, "127.0.0.1", std::to_string(proxy.Port()), "alice", "secret"};
    ASSERT_TRUE((*CallProp())["success"].AsBool()) << proxy.Log();
    // The proxy names itself in the Via header, which proves that the call went through it.
    EXPECT_NE(server.LastRequest(kGateway + "/Meeting.GetMeetingProp")->Header("Via").find("tinyproxy"),
              std::string::npos);

    // The session has just passed the proxy with the right password; the new one must be used at
    // once and not the earlier login.
    options.proxy.password = "wrong";
    EXPECT_FALSE((*CallProp())["success"].AsBool());

    // Switching the proxy off takes effect with the very next call, on the
    // same handle, even with the proxy gone.
    proxy.Stop();
    // Default options stand for no proxy. The call can succeed just by going directly, as the
    // proxy has been stopped.
    options.proxy = {};
    ASSERT_TRUE((*CallProp())["success"].AsBool());
    EXPECT_TRUE(server.LastRequest(kGateway + "/Meeting.GetMeetingProp")->Header("Via").empty());
}

TEST_F(WebServiceSessionTest, ThroughMicrosocksWithUserAndPassword)
{
    MicrosocksFixture socks;
    ASSERT_TRUE(socks.Start("bob", "pw"));
    options.proxy = {2, "127.0.0.1", std::to_string(socks.Port()), "bob", "pw"};
    EXPECT_TRUE((*CallProp())["success"].AsBool());
    // A SOCKS proxy adds no header that the server could record, so the refused password is what
    // shows that the call depends on the proxy.
    options.proxy.password = "bad";
    EXPECT_FALSE((*CallProp())["success"].AsBool());
}

} // namespace
