// Two test hosts in the live meeting 1002: the chairman's live meeting and
// his layout reach the other, also across her rejoin; his language switch
// stays his own.
#include "TestHostMeetingTest.h"
#include "TestTimeScale.h"

#include <gtest/gtest.h>

namespace {

// The top bar's commands.
constexpr const char* kLive = R"({"step": "menu", "panel": "top", "command": 32995})";
constexpr const char* kFollowLayout = R"({"step": "menu", "panel": "top", "command": 32999})";
constexpr const char* kVideoLayout = R"({"step": "menu", "panel": "top", "command": 32831})";
constexpr const char* kChinese = R"({"step": "menu", "panel": "top", "command": 33058})";

class LiveHostsTest : public TestHostMeetingTest
{
};

TEST_F(LiveHostsTest, LiveStateAndLayoutFollowTheChairmanAndHisLanguageStaysHis)
{
    auto ann = StartHost("Ann", 61, 1002);
    auto bea = StartHost("Bea", 62, 1002);
    JoinWithTheFirstInTheChair(*ann, *bea);

    // The same command goes out twice: the first takes Bea's liveState to 1, the second to 2.
    // Waiting for 1 in between keeps the second press from overtaking a state the test still has
    // to see.
    ann->Send(kLive);
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*bea, "liveState").toInt() == 1; })) << bea->Transcript().toStdString();
    ann->Send(kLive);
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*bea, "liveState").toInt() == 2; })) << bea->Transcript().toStdString();
    // A missing key also reads as an empty string, so this fails for an absent text as well as a
    // blank one.
    EXPECT_NE(HostState(*bea, "liveText").toString(), QString()) << "Bea's bottom bar says nothing of it";

    ann->Send(kFollowLayout);
    ann->Send(kVideoLayout);
    // Both conditions sit in one wait because the mode and the greyed button need to hold in the
    // same look at her state.
    ASSERT_TRUE(TestHostWaitUntil([&] {
        return HostState(*bea, "layoutMode").toInt() == 2 && !HostState(*bea, "layoutButtonEnabled").toBool();
    })) << bea->Transcript().toStdString();

    // Bea leaves and comes back: the replay makes her follow again.
    bea->Send(R"({"step": "leave"})");
    // The old process has to be gone before a host with the same name and account 62 starts.
    ASSERT_TRUE(bea->Process().waitForFinished(TestTimeScale::Ms(30000)));
    auto back = StartHost("Bea", 62, 1002);
    // Ann sends nothing between the leave and this wait, so the new process, which starts without
    // the earlier commands, can only learn layout 2 and live state 2 from the meeting.
    ASSERT_TRUE(TestHostWaitUntil([&] {
        return HostState(*back, "layoutMode").toInt() == 2 && HostState(*back, "followLayoutCheck").toBool()
               && !HostState(*back, "layoutButtonEnabled").toBool() && HostState(*back, "liveState").toInt() == 2;
    })) << back->Transcript().toStdString();

    // Read before the switch as the baseline for both sides: Ann's text must differ from it
    // afterwards, Bea's must still equal it.
    const QString english = HostState(*back, "layoutVideoText").toString();
    ann->Send(kChinese);
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*ann, "locale").toString() == QLatin1String("zh_CN"); }))
        << ann->Transcript().toStdString();
    EXPECT_NE(HostState(*ann, "layoutVideoText").toString(), english);
    EXPECT_NE(HostState(*ann, "liveText").toString(), HostState(*back, "liveText").toString())
        << "the chairman's bottom bar stayed in English";
    EXPECT_EQ(HostState(*back, "layoutVideoText").toString(), english) << "Bea's texts changed with his";
}

} // namespace
