// The meeting window's rules as tables: join, bottom bar, stream notices,
// share-host statuses, reply and wiring tables.

#include "BottomBarText.h"
#include "JoinRules.h"
#include "LanguageTexts.h"
#include "MeetingWiring.h"
#include "ReplyTable.h"
#include "RtmpClient.h"
#include "ShareHostStatus.h"
#include "StreamStatusNotice.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

AMFVariant List(std::initializer_list<AMFVariant> elements)
{
    AMFVariant list = AMFVariant::MakeArray();
    for (const AMFVariant& element : elements)
        list.PushToArray(element);
    return list;
}

AMFVariant Server(const char* ip)
{
    AMFVariant server = AMFVariant::MakeObject();
    server["ip"] = ip;
    return server;
}

class MeetingRulesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureWindowTestApplication(); }
};

TEST_F(MeetingRulesTest, PropertiesRepliesAreClassified)
{
    struct Case
    {
        const char* name;
        AMFVariant result;
        PropertiesReply expected;
    };
    AMFVariant map = AMFVariant::MakeObject();
    map["m_LayoutMode"] = "2";
    const Case cases[] = {
        {"null", AMFVariant(), PropertiesReply::Missing},
        {"number", AMFVariant(13.0), PropertiesReply::JoinError},
        {"text holding a number", AMFVariant("13"), PropertiesReply::JoinError},
        {"other text", AMFVariant("busy"), PropertiesReply::Missing},
        {"map", map, PropertiesReply::Properties},
        {"array", List({AMFVariant(1)}), PropertiesReply::Missing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinRules::ClassifyProperties(c.result), c.expected) << c.name;
}

TEST_F(MeetingRulesTest, JoinErrorCodesShowTheirTextOrTheirNumber)
{
    struct Case
    {
        int code;
        const QString* text;
    };
    const Case cases[] = {
        {9, &g_MRC_S2C_roomDel},          {10, &g_MRC_S2C_roomLocked},     {11, &g_MRC_S2C_meetingNotStart},
        {12, &g_MRC_S2C_meetingIsEnd},    {13, &g_MRC_S2C_muchPeople},     {14, &g_MRC_S2C_PWDWrong},
        {15, &g_MRC_S2C_meetingNotFound}, {22, &g_MRC_S2C_accountFreeze}, {23, &g_MRC_S2C_accountDelete},
        {24, &g_MRC_S2C_muchPeople},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.text->isEmpty()) << c.code;
        EXPECT_EQ(JoinRules::JoinErrorText(c.code), *c.text) << c.code;
    }
    EXPECT_EQ(JoinRules::JoinErrorText(77), QStringLiteral("77"));
    EXPECT_EQ(JoinRules::JoinErrorCode(AMFVariant("13")), 13);
}

TEST_F(MeetingRulesTest, PropertiesReadNumbersFromTextAndNonNumbersAsZero)
{
    AMFVariant result = AMFVariant::MakeObject();
    result["m_LayoutMode"] = "2";
    result["m_MaxOpenVideoNum"] = "six";
    result["m_TimeEnd"] = "3600";
    result["m_meetingid"] = "1001";
    result["m_MeetingName"] = "Demo";
    result["m_ProductType"] = 1;
    const MeetingProperties p = JoinRules::ReadProperties(result);
    EXPECT_EQ(p.layoutMode, 2);
    EXPECT_EQ(p.maxOpenVideoNum, 0);
    EXPECT_EQ(p.timeEnd, 3600);
    EXPECT_EQ(p.meetingID, "1001");
    EXPECT_EQ(p.meetingName, "Demo");
    EXPECT_EQ(p.productType, 1);
    EXPECT_EQ(p.saveChat, 0); // missing
}

TEST_F(MeetingRulesTest, ServerChoiceKeepsOneEntryOrTheWholeList)
{
    const AMFVariant servers = List({Server("10.0.0.1"), Server("10.0.0.2"), Server("10.0.0.3")});
    struct Case
    {
        int index;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {2, {"10.0.0.2"}},
        {3, {"10.0.0.3"}},
        // Past the end: the whole list, as the automatic choice.
        {4, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {-1, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
    };
    for (const Case& c : cases) {
        const AMFVariant chosen = JoinRules::ChooseServers(servers, c.index);
        ASSERT_EQ(chosen.MapSize(), c.expected.size()) << c.index;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(chosen[static_cast<unsigned>(i)]["ip"].AsString(), c.expected[i]) << c.index;
    }
    EXPECT_EQ(JoinRules::ChooseServers(AMFVariant::MakeArray(), 2).MapSize(), 0u);
}

TEST_F(MeetingRulesTest, ConnectInfoTakesThePortsOfMasterOrSlave)
{
    JoinServerConfig config;
    config.enterPrise = "0";
    config.mediaServerIP = "10.1.1.1";
    config.mediaServerPort = "1935";
    config.slaveMediaServerPort = "1936";
    config.mediaServerInstName = "meeting";
    config.meetingID = "1001";
    AMFVariant param = AMFVariant::MakeObject();
    param["m_NickName"] = "Ann";
    const AMFVariant servers = List({Server("10.0.0.1")});

    for (bool master : {true, false}) {
        config.masterServer = master;
        const AMFVariant info = JoinRules::BuildConnectInfo(config, servers, param);
        const std::string port = master ? "1935" : "1936";
        EXPECT_EQ(info["IsEnterPrise"].AsString(), "0");
        EXPECT_EQ(info["IsMasterServer"].AsBool(), master);
        EXPECT_EQ(info["slaveInfo"], servers);
        EXPECT_EQ(info["serverip"].AsString(), "10.1.1.1");
        EXPECT_EQ(info["serverTcpPort"].AsString(), port);
        EXPECT_EQ(info["serverUdpPort"].AsString(), port);
        EXPECT_EQ(info["masterServerTcpPort"].AsString(), "1935");
        EXPECT_EQ(info["meetingName"].AsString(), "meeting");
        EXPECT_EQ(info["meetingID"].AsString(), "1001");
        EXPECT_EQ(info["meetingParam"]["m_NickName"].AsString(), "Ann");
    }
}

TEST_F(MeetingRulesTest, ProxyKindsAndConnectionStatuses)
{
    EXPECT_EQ(JoinRules::ProxyKind(1), RTMP_PROXY_HTTP);
    EXPECT_EQ(JoinRules::ProxyKind(2), RTMP_PROXY_SOCKS5);
    for (int other : {-1, 0, 3})
        EXPECT_EQ(JoinRules::ProxyKind(other), RTMP_PROXY_NONE) << other;

    struct Case
    {
        const char* code;
        AMFVariant application;
        ConnectStep step;
        QString message;
    };
    const Case cases[] = {
        {"NetConnection.Connect.Success", AMFVariant(), ConnectStep::Connected, {}},
        {"NetConnection.Connect.Rejected", AMFVariant(3), ConnectStep::Refused, g_MRC_S2C_muchPeople},
        {"NetConnection.Connect.Rejected", AMFVariant("10"), ConnectStep::Refused, g_MRC_S2C_roomLocked},
        {"NetConnection.Connect.Rejected", AMFVariant("go away"), ConnectStep::Refused, QStringLiteral("go away")},
        {"NetConnection.Connect.Failed", AMFVariant(), ConnectStep::Failed, {}},
        {"NetConnection.Connect.Closed", AMFVariant(), ConnectStep::Lost, {}},
        {"", AMFVariant(), ConnectStep::Lost, {}},
    };
    for (const Case& c : cases) {
        const ConnectOutcome outcome = JoinRules::ForConnectStatus(c.code, c.application);
        EXPECT_EQ(outcome.step, c.step) << c.code;
        EXPECT_EQ(outcome.message, c.message) << c.code;
    }
}

TEST_F(MeetingRulesTest, ConnectedServerNoticeNeedsFourDottedParts)
{
    EXPECT_EQ(JoinRules::DottedQuadLastPart("192.168.1.17"), "17");
    EXPECT_EQ(JoinRules::DottedQuadLastPart("127.0.0.1"), "1");
    EXPECT_EQ(JoinRules::DottedQuadLastPart("media.example.org"), "");
    EXPECT_EQ(JoinRules::DottedQuadLastPart("1.2.3.4.5"), "");
    EXPECT_EQ(JoinRules::DottedQuadLastPart(""), "");
}

TEST_F(MeetingRulesTest, BottomBarLayoutFollowsAudioAndTextChat)
{
    const BottomBarWidths widths{57, 90, 80, 420};
    struct Case
    {
        bool audio;
        bool chat;
        std::vector<std::string> rows;
    };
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
    const BottomClockTexts running = BottomBarText::ClockTexts(65, 3600);
    EXPECT_EQ(running.first, g_CBM_label_time_hold + QStringLiteral("0:01:05"));
    EXPECT_EQ(running.second, g_CBM_label_time_spare + QStringLiteral("1:00:00"));
    EXPECT_TRUE(running.showSecond);
    const BottomClockTexts waiting = BottomBarText::ClockTexts(125, 0);
    EXPECT_EQ(waiting.first, g_MRC_meetingTimeStart + QStringLiteral("0:02:05") + g_MRC_meetingStartBefor);
    EXPECT_FALSE(waiting.showSecond);

    EXPECT_EQ(BottomBarText::LiveStateText(0), g_BOTTOMDLG_btn_LiveNotStart);
    EXPECT_EQ(BottomBarText::LiveStateText(1), g_BOTTOMDLG_btn_Living);
    EXPECT_EQ(BottomBarText::LiveStateText(2), g_BOTTOMDLG_btn_LivePause);
    EXPECT_EQ(BottomBarText::LiveStateText(-4), g_BOTTOMDLG_btn_LivePause);

    EXPECT_EQ(BottomBarText::UploadProgressText(999, 1000), g_PM_label_upload_Progress + QStringLiteral("99%"));
    EXPECT_EQ(BottomBarText::UploadProgressText(0, 1000), g_PM_label_upload_Progress + QStringLiteral("0%"));
    EXPECT_EQ(BottomBarText::UploadProgressText(1000, 1000), g_PM_label_convert_act);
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
    const Case cases[] = {
        {"NetConnection.PublishVideo.Success", std::nullopt, g_MAV_startPublisheVideo, false},
        {"NetConnection.UnPublishVideo.Success", std::nullopt, g_MAV_stopPublisheVideo, false},
        {"NetConnection.PlayVideo.Success", plain, g_MP_resume + QStringLiteral("Bob") + g_TBM_label_watchvideo, false},
        {"NetConnection.PlayVideo.Success", turned, g_MP_resume + QStringLiteral("Cam") + g_TBM_label_watchvideo, true},
        {"NetConnection.PlayVideo.Success", upright, g_MP_resume + QStringLiteral("Cam") + g_TBM_label_watchvideo, false},
        {"NetConnection.UnPlayVideo.Success", plain,
         g_MRC_alert_cancel + g_MP_resume + QStringLiteral("Bob") + g_TBM_label_watchvideo, false},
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
        const QString* message;
    };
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
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"A x", "failed"}));
}

TEST_F(MeetingRulesTest, WiringTableHoldsTheFortyFourRowsInOrder)
{
    const auto rows = MeetingWiring::Rows();
    ASSERT_EQ(rows.size(), 44u);
    int topBar = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].number, static_cast<int>(i) + 1);
        // A row is connected and disconnected alike, or not yet at all.
        EXPECT_EQ(rows[i].connect == nullptr, rows[i].disconnect == nullptr) << rows[i].number;
        topBar += std::string(rows[i].panel) == "top bar";
    }
    EXPECT_EQ(topBar, 25);
    const auto order = MeetingWiring::DisconnectOrder();
    EXPECT_EQ(order.size(), 24u);
    EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), order.size());
}

} // namespace
