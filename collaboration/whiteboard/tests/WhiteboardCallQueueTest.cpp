// The calls waiting for the movie: they leave in the order they were made,
// one per replay tick, and a call made while the replay runs waits its turn.

#include "WhiteboardCallQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Drain(WhiteboardCallQueue& queue)
{
    std::vector<std::string> names;
    WhiteboardCallQueue::Call call;
    while (queue.TakeNext(call))
        names.push_back(call.name + "=" + call.args.AsString());
    return names;
}

TEST(WhiteboardCallQueueTest, CallsBeforeTheMovieIsReadyLeaveInOrderWithTheirArguments)
{
    WhiteboardCallQueue queue;
    AMFVariant page(1);
    EXPECT_FALSE(queue.Admit("InitWB", AMFVariant("me")));
    EXPECT_FALSE(queue.Admit("ShowPage", page));
    page = 2;  // the queued call keeps what it had when it was made
    EXPECT_FALSE(queue.Admit("ShowPage", page));
    WhiteboardCallQueue::Call call;
    EXPECT_FALSE(queue.TakeNext(call)) << "nothing leaves before the movie is ready";

    queue.SetReady();
    ASSERT_TRUE(queue.TakeNext(call));
    EXPECT_EQ(call.name, "InitWB");
    // A call made between two ticks of the replay goes after the rest.
    EXPECT_FALSE(queue.Admit("OnPageDown", AMFVariant()));
    EXPECT_EQ(Drain(queue), (std::vector<std::string>{"ShowPage=1", "ShowPage=2", "OnPageDown="}));
    EXPECT_TRUE(queue.Admit("OnPageUP", AMFVariant())) << "after the replay, calls go straight to the movie";
    EXPECT_EQ(queue.Pending(), 0u);
}

} // namespace
