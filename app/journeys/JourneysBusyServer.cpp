// A busy server is not a full meeting. meetingd starts with a low overload
// bound and is starved of CPU (stopped three tenths of every four); a
// participant who joins meanwhile reads that the server is busy and that the
// program tries again, and once the server keeps up again she is in.

#include "Journey.h"
#include "JourneyControls.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

class BusyServerJourney : public Journey
{
protected:
    QStringList MeetingdArguments() const override { return {QStringLiteral("--overload-lag"), QStringLiteral("50")}; }
};

bool Shows(JourneyParticipant& participant, const QString& text)
{
    return participant.Texts(QStringLiteral("CBottomDlg"), kStatusText).contains(text);
}

TEST_F(BusyServerJourney, ABusyServerIsSaidAndTriedAgainUntilTheJoinIsLetIn)
{
    const pid_t pid = pid_t(MeetingdPid());
    ASSERT_GT(pid, 0);
    std::atomic<bool> starving = true;
    std::thread starve([&] {
        while (starving) {
            ::kill(pid, SIGSTOP);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(pid, SIGCONT);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(pid, SIGCONT);
    });
    // The guard acts on a lag that lasts.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // Started as the README's second participant is, without waiting for the
    // meeting: its join is what meets the busy server.
    JourneyParticipant& ann = Participant(QStringLiteral("Ann"));
    ASSERT_TRUE(ann.Start({Address(QStringLiteral("1001"), QStringLiteral("Ann"), 0)}));
    const QString busy = Text("MRC_S2C_serverBusy");
    ASSERT_FALSE(busy.isEmpty());
    const bool saidBusy = WaitUntil([&] { return Shows(ann, busy); }, 30000);
    Step(QStringLiteral("the server is busy"), &ann, MeetingTitle());
    starving = false;
    starve.join();
    EXPECT_TRUE(saidBusy) << "the bottom bar says the server is busy";
    EXPECT_FALSE(ann.HasWindow(Text("MRC_alert_title"))) << "no message box: the program tries again";
    // The next try gets in: the participant list holds her.
    EXPECT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Ann")); }, 30000));
    EXPECT_FALSE(Shows(ann, busy));
    Step(QStringLiteral("in the meeting"), &ann, MeetingTitle());
    EXPECT_TRUE(Leave(ann));
}

} // namespace
