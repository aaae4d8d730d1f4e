// The meeting window's rules as tables: join, bottom bar, stream notices,
// share-host statuses, reply and wiring tables.

#include "BottomBarText.h"
#include "CMeetingMainDlg.h"
#include "LanguageTexts.h"
#include "MeetingWiring.h"
#include "ReplyTable.h"
#include "ShareHostStatus.h"
#include "StreamStatusNotice.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <set>

namespace {

// Checks the decisions behind the meeting window without opening one. The rules are called
// directly with plain values, and what they return is compared: layout rows, texts, the next step
// of a share, or whether a handler exists. The wiring tests instead read the table that links
// panel signals to the window and compare it with itself and with the README. The tests share
// nothing but the application object, which is set up once for the suite, so they can run in any
// order.
class MeetingRulesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureWindowTestApplication(); }
};

TEST_F(MeetingRulesTest, BottomBarLayoutFollowsAudioAndTextChat)
{
    // The first width, 57, becomes the chat button's column at the end; 90 and 80 become the
    // columns of the start and end times.
    const BottomBarWidths widths{57, 90, 80, 420};
    struct Case
    {
        bool audio;
        bool chat;
        std::vector<std::string> rows;
    };
    // The second line holds the column widths and the cells below follow it one to one. With
    // audio, 20 is MacBtn, 75 the column ProVolume sits in, 20 VolBtn and 100 VolSlider. Without
    // audio these four drop out together, so a change to the columns has to be made in the cell
    // rows as well.
    const Case cases[] = {
        {true, true,
         {"EvaLayout, 2,2, 8, 8", "zzz,20,75,20,100,90,80,100,300,X,57",
          "2,MacBtn,,VolBtn,VolSlider,StartTime,EndTime,LiveStatus,-,RoomInfoText,TextChatBtn",
          "8,+,ProVolume,+,+,+,+,+,+,+,+", "2,+,,+,+,+,+,+,+,+,+"}},
        // Without audio the columns start with the clock widths; without
        // text chat (or as an audit) there is no chat button.
        {false, false,
         {"EvaLayout, 2,2, 8, 8", "zzz,90,80,100,300,X", "2,StartTime,EndTime,LiveStatus,-,RoomInfoText",
          "8,+,+,+,+,+", "2,+,+,+,+,+"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BottomBarText::LayoutRows(c.audio, c.chat, widths), c.rows) << c.audio << c.chat;
}

TEST_F(MeetingRulesTest, BottomBarTexts)
{
    // 65 seconds held read as 0:01:05 and 3600 seconds left as 1:00:00: hours without a leading
    // zero, minutes and seconds with two digits.
    const BottomClockTexts running = BottomBarText::ClockTexts(65, 3600);
    EXPECT_EQ(running.first, g_CBM_label_time_hold + QStringLiteral("0:01:05"));
    EXPECT_EQ(running.second, g_CBM_label_time_spare + QStringLiteral("1:00:00"));
    EXPECT_TRUE(running.showSecond);
    // An end a month and more away, or none (its count starts at 2147483647): the held time alone.
    for (int farOff : {BottomBarText::kFarOffEnd + 1, 2147483647}) {
        const BottomClockTexts standing = BottomBarText::ClockTexts(65, farOff);
        EXPECT_EQ(standing.first, running.first);
        EXPECT_FALSE(standing.showSecond) << farOff;
    }
    // The limit itself still shows the time left; one second more hides it.
    EXPECT_TRUE(BottomBarText::ClockTexts(65, BottomBarText::kFarOffEnd).showSecond);
    // Zero seconds left selects the text for a meeting that has not begun: the first number, 125,
    // stands as 0:02:05 between two texts, and there is no second clock.
    const BottomClockTexts waiting = BottomBarText::ClockTexts(125, 0);
    EXPECT_EQ(waiting.first, g_MRC_meetingTimeStart + QStringLiteral("0:02:05") + g_MRC_meetingStartBefor);
    EXPECT_FALSE(waiting.showSecond);

    EXPECT_EQ(BottomBarText::LiveStateText(0), g_BOTTOMDLG_btn_LiveNotStart);
    EXPECT_EQ(BottomBarText::LiveStateText(1), g_BOTTOMDLG_btn_Living);
    EXPECT_EQ(BottomBarText::LiveStateText(2), g_BOTTOMDLG_btn_LivePause);
    // Every value tested other than 0 and 1 gives the pause text, a negative one included.
    EXPECT_EQ(BottomBarText::LiveStateText(-4), g_BOTTOMDLG_btn_LivePause);

    // 999 of 1000 is 99.9 percent and is cut to 99, so a full count is not shown before the upload
    // is complete.
    EXPECT_EQ(BottomBarText::UploadProgressText(999, 1000), g_PM_label_upload_Progress + QStringLiteral("99%"));
    EXPECT_EQ(BottomBarText::UploadProgressText(0, 1000), g_PM_label_upload_Progress + QStringLiteral("0%"));
    // At the full size the text changes to the one for converting instead of showing 100%.
    EXPECT_EQ(BottomBarText::UploadProgressText(1000, 1000), g_PM_label_convert_act);
    // A total of zero gives 0% and must not lead to a division.
    EXPECT_EQ(BottomBarText::UploadProgressText(5, 0), g_PM_label_upload_Progress + QStringLiteral("0%"));
}

TEST_F(MeetingRulesTest, StreamStatusNotices)
{
    const StreamParticipant plain{QStringLiteral("Bob"), 0, 0};
    const StreamParticipant turned{QStringLiteral("Cam"), 1, 90};
    const StreamParticipant upright{QStringLiteral("Cam"), 2, 0};
    struct Case
    {
        const char* code;
        std::optional<StreamParticipant> participant;
        QString text;
        bool orientation;
    };
    // The publishing codes concern the own video and need no participant. The playing codes need a
    // name: without a participant the text stays empty, as it does for an unknown code. Of the
    // three participants, only the one with 90 asks for the orientation to be set.
    const Case cases[] = {
        {"NetConnection.PublishVideo.Success", std::nullopt, g_MAV_startPublisheVideo, false},
        {"NetConnection.UnPublishVideo.Success", std::nullopt, g_MAV_stopPublisheVideo, false},
        // The English texts: a sentence, not " watching Bob's video".
        {"NetConnection.PlayVideo.Success", plain, QStringLiteral("Watching Bob's video"), false},
        {"NetConnection.PlayVideo.Success", turned, QStringLiteral("Watching Cam's video"), true},
        {"NetConnection.PlayVideo.Success", upright, QStringLiteral("Watching Cam's video"), false},
        {"NetConnection.UnPlayVideo.Success", plain, QStringLiteral("Cancel watching Bob's video"), false},
        {"NetConnection.PlayVideo.Success", std::nullopt, QString(), false},
        {"NetStream.Other", plain, QString(), false},
    };
    for (const Case& c : cases) {
        const StreamStatusNotice notice = StreamStatusNotice::For(c.code, c.participant);
        EXPECT_EQ(notice.text, c.text) << c.code;
        EXPECT_EQ(notice.setOrientation, c.orientation) << c.code;
    }
}

TEST_F(MeetingRulesTest, ShareHostStatuses)
{
    struct Case
    {
        const char* status;
        ShareHostStep step;
        // Points at the global text itself, and the check compares addresses. It therefore tells
        // which text was chosen, even if two texts read the same; null means that no message is
        // shown.
        const QString* message;
    };
    // The status is matched exactly. The exception that stops the share is spelled with two dots;
    // the spelling with one dot leads to no step, so the double dot must not be tidied away.
    const Case cases[] = {
        {"NetConnection.StartHost.Success", ShareHostStep::PublishHostShare, nullptr},
        {"NetConnection.StartHost.Fail", ShareHostStep::ShareStopped, &g_MRC_APP_alert_connectFail},
        {"NetConnection.StartHost..Exception", ShareHostStep::ShareStopped, &g_MRC_APP_alert_connectRetry},
        {"NetConnection.StartHost.Exception", ShareHostStep::None, nullptr},
        {"", ShareHostStep::None, nullptr},
    };
    for (const Case& c : cases) {
        const ShareHostAction action = ShareHostStatus::ForStartHostStatus(c.status);
        EXPECT_EQ(action.step, c.step) << c.status;
        EXPECT_EQ(action.message, c.message) << c.status;
    }
    // Once connected, the code beside the flag does not stop the publishing. When the connection
    // failed, 6 selects its own alert and 5 the general failure text.
    EXPECT_EQ(ShareHostStatus::ForShareHostConnected(true, 6).step, ShareHostStep::PublishDesktopShare);
    EXPECT_EQ(ShareHostStatus::ForShareHostConnected(false, 6).message, &g_APP_SHARE_ALERT);
    EXPECT_EQ(ShareHostStatus::ForShareHostConnected(false, 5).message, &g_MRC_APP_alert_connectFail);
}

TEST_F(MeetingRulesTest, ReplyTableRunsTheFirstMatchingRow)
{
    struct Receiver
    {
        std::vector<std::string> log;
        void A(const AMFVariant& r) { log.push_back("A " + r.AsString()); }
        void B(const AMFVariant&) { log.push_back("B"); }
        void Failed() { log.push_back("failed"); }
    };
    // Two rows share the name "Get" to show that the search stops at the first. "Quiet" has no
    // methods at all and still counts as handled.
    const ReplyRow<Receiver> rows[] = {
        {"Get", &Receiver::A, &Receiver::Failed},
        {"Get", &Receiver::B, nullptr},
        {"Quiet", nullptr, nullptr},
    };
    Receiver receiver;
    EXPECT_TRUE(DispatchReply<Receiver>(receiver, rows, "Get", true, AMFVariant("x")));
    EXPECT_TRUE(DispatchReply<Receiver>(receiver, rows, "Get", false, AMFVariant()));
    EXPECT_TRUE(DispatchReply<Receiver>(receiver, rows, "Quiet", true, AMFVariant()));
    EXPECT_FALSE(DispatchReply<Receiver>(receiver, rows, "get", true, AMFVariant()));
    // The successful "Get" logs "A x" and the failed one logs "failed". B is not reached, "Quiet"
    // logs nothing, and "get" finds no row because case matters.
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"A x", "failed"}));
}

TEST_F(MeetingRulesTest, InvokesReachTheirHandlersByExactName)
{
    struct Case
    {
        const char* name;
        bool handled;
    };
    // The names that must fail are near misses in case or length, such as DocsAl for DocsAll or
    // HangUp for Hangup, so neither a prefix match nor one that ignores case would pass.
    const Case cases[] = {
        {"ClientFunc_EnablePresence", true}, {"ClientFunc_UserInList", true}, {"Remote_MsgList", true},
        {"ClientFunc_DocsAll", true},        {"ClientFunc_UserOut", true},    {"ClientFunc_docsall", false},
        {"ClientFunc_DocsAl", false},        {"", false},
        {"ClientFunc_RING", true},           {"ClientFunc_ring", false},   {"ClientFunc_H323Hangup", true},
        {"ClientFunc_H323HangUp", false},
        // The document and file rows, the last to get their handlers.
        {"ClientFunc_AddDoc", true},         {"ClientFunc_SharpsChangeAll", true}, {"ClientFunc_GetFileList", true},
        {"ClientFunc_addDoc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMeetingMainDlg::HasInvokeHandler(c.name), c.handled) << c.name;
}

TEST_F(MeetingRulesTest, WiringTableHoldsTheFortyFourRowsInOrder)
{
    const auto rows = MeetingWiring::Rows();
    ASSERT_EQ(rows.size(), 44u);
    int topBar = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Numbers start at 1 and follow the position, so a row put in the middle means renumbering
        // those after it.
        EXPECT_EQ(rows[i].number, static_cast<int>(i) + 1);
        // A row is connected and disconnected alike, or not yet at all.
        EXPECT_EQ(rows[i].connect == nullptr, rows[i].disconnect == nullptr) << rows[i].number;
        // The comparison adds 1 for a match. The conversion to std::string makes it compare the
        // text and not two addresses.
        topBar += std::string(rows[i].panel) == "top bar";
    }
    EXPECT_EQ(topBar, 25);
    const auto order = MeetingWiring::DisconnectOrder();
    EXPECT_EQ(order.size(), 24u);
    // A set drops repeated numbers, so equal sizes mean that no row is disconnected twice.
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), order.size());
}

// No silent row: a row the window does not connect names why, and the
// window's README says so in the very line the row quotes.
TEST_F(MeetingRulesTest, EveryWiringRowIsConnectedOrItsReasonIsInTheReadme)
{
    // The macro has to be a string literal, as QStringLiteral takes nothing else.
    QFile file(QStringLiteral(TESSALY_WINDOW_README));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString readme = QString::fromUtf8(file.readAll());
    for (const WiringRow& row : MeetingWiring::Rows()) {
        if (row.connect)
            continue;
        // Each pointer is checked before its first character is read, so a null and an empty text
        // both count as missing.
        const bool reasoned = row.leftBecause && *row.leftBecause && row.readmeLine && *row.readmeLine;
        // EXPECT lets the loop go on, so one run names every row without a reason.
        EXPECT_TRUE(reasoned) << "row " << row.number << " names no reason or README line";
        if (reasoned) {
            // The quote has to stand in the README character for character. Rewording that line
            // there means changing the row too.
            EXPECT_TRUE(readme.contains(QString::fromUtf8(row.readmeLine)))
                << "row " << row.number << ": the README does not say \"" << row.readmeLine << "\"";
        }
    }
}

} // namespace
