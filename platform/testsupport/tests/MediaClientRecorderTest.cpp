/*
 * Checks that the recorder logs client operations with their arguments and delivers posted events
 * to a sink on another thread. NamesSink turns the callbacks it cares about into strings, under a
 * mutex because the test thread reads them while another thread adds them. The tests post events
 * or make calls, wait until they are delivered, and then compare the names. Two tests cover
 * clearing the sink while an event is being delivered, once from outside the callback and once
 * from inside it.
 */
#include "MediaClientRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Records the slot names and the thread each came on.
class NamesSink : public IRtmpClientSink
{
public:
    std::vector<std::string> Names()
    {
        std::lock_guard lock(m_mutex);
        return m_names;
    }
    // The thread of the latest recorded event only, as each Add overwrites it.
    std::thread::id Thread()
    {
        std::lock_guard lock(m_mutex);
        return m_thread;
    }
    // Runs on the delivering thread after the name is recorded and the mutex released, so it may
    // block or call the client while Names() stays usable. It is read without the lock, so set it
    // before the sink is handed to the client.
    std::function<void()> m_onInvoke;

    void OnConnectStatus(AMFVariant* status, const std::string& address) override
    {
        Add((*status)["invoke"]["parameters"][1u]["code"].AsString() + "@" + address);
    }
    void OnInvoke(AMFVariant* invoke) override
    {
        Add((*invoke)["invoke"]["functionName"].AsString());
        if (m_onInvoke)
            m_onInvoke();
    }
    void OnStartHostStatus(const std::string&) override {}
    void OnAudioLevel(int level) override { Add("level " + std::to_string(level)); }
    void OnReservedValue(uint32_t) override {}
    void OnStreamStatus(uint32_t, const std::string&, int, int) override {}
    void OnMediaDuration(int64_t) override {}
    void OnMediaPosition(int64_t) override {}
    void OnShareHostConnected(bool) override {}
    void OnServerValue(int) override {}
    void OnReservedTriple(uint32_t, uint32_t, uint32_t) override {}
    void OnReservedPair(uint32_t, uint32_t) override {}
    void OnInitAck() override {}
    void OnSessionClosed() override { Add("closed"); }
    void OnReservedEventA() override {}
    void OnReservedEventB() override {}
    void OnReservedQuad(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void OnReservedTripleB(uint32_t, uint32_t, uint32_t) override {}

private:
    void Add(std::string name)
    {
        std::lock_guard lock(m_mutex);
        m_names.push_back(std::move(name));
        m_thread = std::this_thread::get_id();
    }
    std::mutex m_mutex;
    std::vector<std::string> m_names;
    std::thread::id m_thread;
};

TEST(MediaClientRecorder, RecordsOperationsInOrderWithTheirArguments)
{
    MediaClientRecorder client;
    client.SetProxy(5, "10.0.0.1", 3128, "u", "p");
    AMFVariant info = AMFVariant::MakeObject();
    info["serverip"] = "127.0.0.1";
    client.Connect(AMFVariant(), info);
    AMFVariant parameters = AMFVariant::MakeArray();
    parameters.PushToArray(AMFVariant());
    client.Call("ServerFunc_Heart", parameters);
    client.Close(0);

    EXPECT_EQ(client.Operations(),
              (std::vector<std::string>{"SetProxy", "Connect", "Call ServerFunc_Heart", "Close"}));
    const std::vector<MediaCall> calls = client.Calls();
    // Arguments keep their position in the call: 5 came first and the port 3128 third.
    EXPECT_EQ(calls[0].arguments[0u], 5);
    EXPECT_EQ(calls[0].arguments[2u], 3128);
    EXPECT_EQ(calls[1].arguments[1u]["serverip"], "127.0.0.1");
    ASSERT_EQ(client.ServerCalls("ServerFunc_Heart").size(), 1u);
    EXPECT_EQ(client.ServerCalls("ServerFunc_Heart")[0].Parameters(), parameters);
    EXPECT_TRUE(client.ServerCalls("ServerFunc_Other").empty());
    client.ClearCalls();
    EXPECT_TRUE(client.Calls().empty());
}

TEST(MediaClientRecorder, RecordsStreamOperations)
{
    MediaClientRecorder client;
    client.InitMedia(true, true, false, true, nullptr, 1, 1);
    client.PublishVideo("liveV7-0", 0);
    client.PlayVideo(9, "liveV9-1", nullptr, 1, 0, true);
    client.StopVideo(9, "liveV9-1", 1);
    client.StopAudio(9, "liveA9");
    client.UnpublishVideo("liveV7-0", 0);
    // These entries are bare method names; only Call adds the name of the server function to its
    // entry.
    EXPECT_EQ(client.Operations(), (std::vector<std::string>{"InitMedia", "PublishVideo", "PlayVideo", "StopVideo",
                                                             "StopAudio", "UnpublishVideo"}));
    const std::vector<MediaCall> calls = client.Calls();
    // The argument before this one is false, so an index that is off by one towards the front
    // would fail here.
    EXPECT_EQ(calls[0].arguments[3u], true);
    EXPECT_EQ(calls[1].arguments[0u], "liveV7-0");
    EXPECT_EQ(calls[2].arguments[0u], 9);
    EXPECT_EQ(calls[2].arguments[5u], true);
    EXPECT_EQ(calls[4].arguments[1u], "liveA9");
}

TEST(MediaClientRecorder, DeliversEventsInOrderOnItsOwnThread)
{
    MediaClientRecorder client;
    NamesSink sink;
    client.SetEventSink(&sink);
    client.PostConnectStatus("NetConnection.Connect.Success", AMFVariant(), "10.1.2.3");
    client.PostInvoke("ClientFunc_EnablePresence", AMFVariant::MakeArray());
    client.PostEvent([](IRtmpClientSink& target) { target.OnAudioLevel(7); });
    client.Close(0);
    // The second Close must add no event: the list below holds a single "closed" after the three
    // posted events.
    client.Close(0); // once per meeting
    ASSERT_TRUE(client.WaitUntilDelivered());
    EXPECT_EQ(sink.Names(), (std::vector<std::string>{"NetConnection.Connect.Success@10.1.2.3",
                                                      "ClientFunc_EnablePresence", "level 7", "closed"}));
    EXPECT_NE(sink.Thread(), std::this_thread::get_id());
    // A new connection allows one more closed event.
    client.Connect(AMFVariant(), AMFVariant());
    client.Close(0);
    ASSERT_TRUE(client.WaitUntilDelivered());
    EXPECT_EQ(sink.Names().back(), "closed");
    // Four names from before plus the new "closed"; Connect by itself must not reach the sink.
    EXPECT_EQ(sink.Names().size(), 5u);
}

TEST(MediaClientRecorder, ClearingTheSinkWaitsForTheEventBeingDelivered)
{
    MediaClientRecorder client;
    NamesSink sink;
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    sink.m_onInvoke = [&] {
        inside = true;
        // Holds the delivering thread inside the callback, so that SetEventSink(nullptr) below is
        // certain to meet an event in progress.
        while (!release)
            std::this_thread::yield();
        finished = true;
    };
    client.SetEventSink(&sink);
    client.PostInvoke("ClientFunc_Slow", AMFVariant::MakeArray());
    // Without this wait the sink could be cleared before delivery began, and finished would then
    // stay false.
    while (!inside)
        std::this_thread::yield();
    // The release has to come from a third thread: the test thread is about to block in
    // SetEventSink and the delivering thread is held in the callback, so neither could give it.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    client.SetEventSink(nullptr);
    // The callback sets finished as its last step, so finding it true as soon as SetEventSink
    // returns shows that the call waited for the callback to end.
    EXPECT_TRUE(finished);
    releaser.join();
    // Later events reach nobody.
    client.PostInvoke("ClientFunc_Late", AMFVariant::MakeArray());
    ASSERT_TRUE(client.WaitUntilDelivered());
    EXPECT_EQ(sink.Names(), std::vector<std::string>{"ClientFunc_Slow"});
}

TEST(MediaClientRecorder, CallsFromInsideACallbackAreAllowed)
{
    MediaClientRecorder client;
    NamesSink sink;
    sink.m_onInvoke = [&] {
        client.Call("ServerFunc_FromSink", AMFVariant::MakeArray());
        // Here the event in progress is the caller itself. Waiting for it to end, as a call from
        // another thread must, would never finish.
        client.SetEventSink(nullptr);
    };
    client.SetEventSink(&sink);
    client.PostInvoke("ClientFunc_Any", AMFVariant::MakeArray());
    // The operation is recorded from inside the callback, so it is awaited by name before the
    // delivery as a whole.
    ASSERT_TRUE(client.WaitForOperation("Call ServerFunc_FromSink"));
    ASSERT_TRUE(client.WaitUntilDelivered());
    const std::vector<MediaCall> calls = client.ServerCalls("ServerFunc_FromSink");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ(client.Sink(), nullptr);
}

TEST(MediaClientRecorder, DesktopProxyAnswersAsSet)
{
    MediaClientRecorder client;
    // A marker value: a false answer from GetDefaultProxy must leave the string as it was. That
    // call also passes a null port, which must be accepted.
    std::string host = "x";
    EXPECT_FALSE(client.IsProxyEnabled());
    EXPECT_FALSE(client.GetDefaultProxy(&host, nullptr));
    EXPECT_EQ(host, "x");
    client.SetDesktopProxy(true, "127.0.0.1", "3128");
    std::string port;
    EXPECT_TRUE(client.IsProxyEnabled());
    EXPECT_TRUE(client.GetDefaultProxy(&host, &port));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, "3128");
}

} // namespace
