// What a participant does with his own list and bottom bar that no other
// journey does: narrowing the participant list with its search box and
// clearing it, hiding and showing the chat area with the bottom bar's chat
// button and moving it with the button's arrow, and the bottom bar's
// microphone and speaker buttons and its volume slider.

#include "Journey.h"

#include <QJsonArray>

namespace {

constexpr int kSearch = 1035;
constexpr int kClearSearch = 1208;
constexpr int kTextChat = 1039;
constexpr int kMic = 1071;
constexpr int kSpeaker = 1072;
constexpr int kVolume = 1298;
// The chat button's arrow: its right end, which opens the placement menu.
constexpr int kChatArrowWidth = 20;

QStringList RosterNames(JourneyParticipant& participant)
{
    QStringList names;
    for (const QJsonValue row : participant.Roster())
        names << row.toObject()[QStringLiteral("name")].toString();
    return names;
}

} // namespace

TEST_F(Journey, TheListIsSearchedAndTheBottomBarMovesTheChatAndMutesTheSound)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    (void)bea;
    ann.Raise(MeetingTitle());

    // The search box keeps the rows whose name holds what is typed; its
    // clear button brings them all back.
    const QRect search = ann.Rect(QStringLiteral("CUserListDlg"), kSearch);
    ASSERT_FALSE(search.isEmpty());
    ann.ClickAt(search.center());
    ann.Type(QStringLiteral("Be"));
    ASSERT_TRUE(WaitUntil([&] { return RosterNames(ann) == QStringList{QStringLiteral("Bea")}; }, 5000))
        << RosterNames(ann).join(u',').toStdString();
    Step(QStringLiteral("Ann searches the list for Be"), &ann, MeetingTitle());
    ann.Click(QStringLiteral("CUserListDlg"), kClearSearch);
    ASSERT_TRUE(WaitUntil([&] { return RosterNames(ann).size() == 2; }, 5000)) << RosterNames(ann).join(u',').toStdString();
    Step(QStringLiteral("Ann clears the search"), &ann, MeetingTitle());

    // The chat button hides the chat area and shows it again.
    const QRect beside = ann.Rect(QStringLiteral("CExchangeAreaDlg"));
    ASSERT_FALSE(beside.isEmpty());
    const QRect chatButton = ann.Rect(QStringLiteral("CBottomDlg"), kTextChat);
    ASSERT_FALSE(chatButton.isEmpty());
    const QPoint chatFace(chatButton.left() + 10, chatButton.center().y());
    ann.ClickAt(chatFace);
    ASSERT_TRUE(WaitUntil([&] { return ann.Rect(QStringLiteral("CExchangeAreaDlg")).isEmpty(); }, 5000));
    Step(QStringLiteral("Ann hides the chat area"), &ann, MeetingTitle());
    ann.ClickAt(chatFace);
    ASSERT_TRUE(WaitUntil([&] { return !ann.Rect(QStringLiteral("CExchangeAreaDlg")).isEmpty(); }, 5000));

    // Its arrow puts the chat area below the data area, and back beside the list.
    const QPoint chatArrow(chatButton.right() - kChatArrowWidth / 2, chatButton.center().y());
    ann.ClickAt(chatArrow);
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickMenuItem(Text("Chat_Menu_DownSide")); }, 5000));
    QRect below;
    ASSERT_TRUE(WaitUntil([&] {
        below = ann.Rect(QStringLiteral("CExchangeAreaDlg"));
        return !below.isEmpty() && below.left() > beside.left() && below.top() > beside.top();
    }, 5000)) << "beside the list at " << beside.left() << "," << beside.top() << ", then at " << below.left() << ","
              << below.top();
    Step(QStringLiteral("Ann puts the chat below the data area"), &ann, MeetingTitle());
    ann.ClickAt(chatArrow);
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickMenuItem(Text("Chat_Menu_LeftSide")); }, 5000));
    ASSERT_TRUE(WaitUntil([&] {
        const QRect back = ann.Rect(QStringLiteral("CExchangeAreaDlg"));
        return !back.isEmpty() && back.left() == beside.left();
    }, 5000));
    Step(QStringLiteral("Ann puts the chat back beside the list"), &ann, MeetingTitle());

    // The microphone and speaker buttons show whether they mute: two pictures
    // with the pointer resting on the button, muted and not, differ there.
    for (const int button : {kMic, kSpeaker}) {
        const QRect face = ann.Rect(QStringLiteral("CBottomDlg"), button);
        ASSERT_FALSE(face.isEmpty()) << button;
        ann.ClickAt(face.center());
        QImage muted;
        ASSERT_TRUE(WaitUntil([&] {
            muted = m_display.Grab();
            return !muted.isNull();
        }, 5000));
        Step(QStringLiteral("Ann mutes with button %1").arg(button), &ann, MeetingTitle());
        ann.ClickAt(face.center());
        EXPECT_TRUE(WaitUntil([&] { return Changed(muted, m_display.Grab(), face) > 0.02; }, 5000)) << button;
    }
    const QRect volume = ann.Rect(QStringLiteral("CBottomDlg"), kVolume);
    ASSERT_FALSE(volume.isEmpty());
    const QImage before = m_display.Grab();
    ann.ClickAt(QPoint(volume.left() + volume.width() / 5, volume.center().y()));
    ASSERT_TRUE(WaitUntil([&] { return Changed(before, m_display.Grab(), volume) > 0.01; }, 5000));
    Step(QStringLiteral("Ann turns the volume down"), &ann, MeetingTitle());
}
