// Chat journeys: the chairman's system broadcast, typed into its dialog from
// the tools menu, shows in the other participant's chat, and a private line
// opens the addressee's tab.

#include "Journey.h"

namespace {

constexpr int kChatInput = 1008;
constexpr int kChatSend = 1040;
constexpr int kToolsButton = 1114;
constexpr int kBroadcastText = 1301;

bool ChatShows(JourneyParticipant& participant, const QString& line)
{
    for (const QString& text : participant.Texts(QStringLiteral("CExchangeAreaDlg")))
        if (text.contains(line))
            return true;
    return false;
}


} // namespace

TEST_F(Journey, TheChairmansBroadcastAndPrivateLineReachTheOther)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")) && RosterHas(bea, QStringLiteral("Ann")); }, 15000));
    ASSERT_TRUE(Journey::TakeChair(ann));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000))
        << "Bea never saw Ann take the chair";

    // The tools menu's system broadcast: its dialog, the text, Send.
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kToolsButton, {Text("TBM_label_SystemBroadCast")}));
    const QString title = Text("CM_label_SysBrroadCast");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(title); }, 5000)) << "no broadcast dialog";
    ann.Click(QStringLiteral("SysbroadCastDlg"), kBroadcastText);
    ann.Type(QStringLiteral("Coffee at ten"));
    Step(QStringLiteral("Ann writes a broadcast"), &ann, title);
    ann.Raise(title);
    ASSERT_TRUE(ann.ClickButton(Text("CM_label_Send")));
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(title); }, 5000)) << "the broadcast dialog stayed";
    ASSERT_TRUE(WaitUntil([&] { return ChatShows(bea, QStringLiteral("Coffee at ten")); }, 5000))
        << "Bea's chat lacks the broadcast";
    Step(QStringLiteral("Bea reads the broadcast"), &bea);

    // A private line opens Bea's tab for Ann.
    ann.Raise(MeetingTitle());
    ASSERT_TRUE(ChooseForParticipant(ann, QStringLiteral("Bea"), Text("ULM_menu_whisper")));
    ann.Click(QStringLiteral("CExchangeAreaDlg"), kChatInput);
    ann.Type(QStringLiteral("Just for you"));
    ann.Click(QStringLiteral("CExchangeAreaDlg"), kChatSend);
    ASSERT_TRUE(WaitUntil([&] { return bea.HasTab(QStringLiteral("Ann")); }, 5000)) << "no private tab at Bea's";
    Step(QStringLiteral("Bea gets a tab for Ann"), &bea);
    ASSERT_TRUE(bea.ClickTab(QStringLiteral("Ann")));
    EXPECT_TRUE(WaitUntil([&] { return ChatShows(bea, QStringLiteral("Just for you")); }, 5000));
    Step(QStringLiteral("Bea reads the private line"), &bea);
}
