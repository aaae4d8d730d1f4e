// The dial pad through an answered call: Ann, chairman of 1002, dials "0123"
// through meetingd's gateway; once the call is answered the pad's button
// offers to hang up, and pressing it ends the call: the callee leaves.

#include "Journey.h"
#include "JourneyControls.h"

namespace {

constexpr int kDialState = 1366;

} // namespace

TEST_F(Journey, AnAnsweredCallIsHungUpFromTheDialPad)
{
    const QString address = QStringLiteral("ivra://127.0.0.1:%1/1002/Ann/0/0/1/1/52014/").arg(HttpPort());
    JourneyParticipant& ann = JoinWith(QStringLiteral("Ann"), address);
    ASSERT_TRUE(TakeChair(ann));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000));

    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {Text("MakeCallDlg_Title")}));
    const QString pad = Text("MakeCallDlg_Title");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(pad); }, 5000));
    ann.Raise(pad);
    for (const int key : {kDialKeyZero, kDialKeyOne, kDialKeyOne + 1, kDialKeyOne + 2})
        ann.Click(QStringLiteral("CMakeCallDlg"), key);
    ann.Click(QStringLiteral("CMakeCallDlg"), kDialCall);

    // Answered: the status says so and the button hangs up.
    ASSERT_TRUE(WaitUntil([&] {
        return ann.Texts(QStringLiteral("CMakeCallDlg"), kDialState).join(QString()) == Text("MakeCallDlg_Active");
    }, 15000)) << ann.Texts(QStringLiteral("CMakeCallDlg"), kDialState).join(u'|').toStdString();
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("0123")); }, 10000)) << "the callee never joined";
    EXPECT_EQ(ann.Texts(QStringLiteral("CMakeCallDlg"), kDialCall).join(QString()), Text("MakeCallDlg_BtnHangup"));
    Step(QStringLiteral("the call is answered"), &ann, pad);

    ann.Raise(pad);
    ann.Click(QStringLiteral("CMakeCallDlg"), kDialCall);
    EXPECT_TRUE(WaitUntil([&] { return !RosterHas(ann, QStringLiteral("0123")); }, 15000)) << "the callee stayed";
    EXPECT_EQ(ann.Texts(QStringLiteral("CMakeCallDlg"), kDialCall).join(QString()), Text("MakeCallDlg_BtnCall"));
    Step(QStringLiteral("Ann hung up from the pad"), &ann, pad);
}
