/*
 * Tests the join rules that need no connection: number reading, configuration, properties, error
 * texts, server choice, connect object and proxy settings. Map and Servers build the AMF values
 * that stand for web-service replies, and FullConfig is the complete configuration shared by two
 * of the tests. Most tests walk a table of cases and print the row on a mismatch. The error test
 * also writes the global language texts and has to clear them itself, as there is no fixture here.
 */
#include "CMeetingApp.h"
#include "CParticipant.h"
#include "ConnectInfoBuilder.h"
#include "DecimalText.h"
#include "JoinErrorTable.h"
#include "LanguageTexts.h"
#include "MediaProxy.h"
#include "MeetingConfig.h"
#include "JoinProperties.h"
#include "ServerChoice.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Members are assigned in order, so a key given twice keeps its last value.
AMFVariant Map(std::initializer_list<std::pair<const char*, AMFVariant>> members)
{
    AMFVariant map = AMFVariant::MakeObject();
    for (const auto& [key, value] : members)
        map[key] = value;
    return map;
}

// The last number of each address is the entry's 1-based position, so a test can tell from the
// address which entry was picked. A count of 0 gives an empty array.
AMFVariant Servers(int count)
{
    AMFVariant list = AMFVariant::MakeArray();
    for (int n = 1; n <= count; ++n)
        list.PushToArray(Map({{"ip", "10.0.0." + std::to_string(n)}}));
    return list;
}

// Covers the lenient reading: what stops a number, what counts as none, and both clamps.
TEST(DecimalText, ReadsLikeTheDecimalConversion)
{
    struct Case
    {
        const char* text;
        int64_t value;
    };
    // "12abc" keeps 12, and "0x1F" stops at the x and gives 0. "- 5" gives 0 because a blank may
    // stand before the sign but not after it. The two long rows go past 64 bits in either
    // direction and must stop at the limits.
    const Case cases[] = {
        {"12", 12},        {"  7", 7},  {"-3", -3},  {"+4", 4},  {"12abc", 12},
        {"abc", 0},        {"", 0},     {"0x1F", 0}, {"- 5", 0}, {"99999999999999999999999", INT64_MAX},
        {"-99999999999999999999999", INT64_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecimalTextToInt64(c.text), c.value) << c.text;
    // 99999999999 fits 64 bits but not int, so this reaches the second clamp, which the rows above
    // do not.
    EXPECT_EQ(DecimalTextToInt("99999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ(ReadDecimalInt(AMFVariant(5.0)), 5);
    // A boolean is neither text nor number here, so true reads 0 and not 1.
    EXPECT_EQ(ReadDecimalInt(AMFVariant(true)), 0);
    EXPECT_EQ(ReadDecimalInt(AMFVariant::MakeObject()), 0);
}

// Covers the strict reading, where text with anything besides blanks, a sign and digits gives no
// value at all.
TEST(DecimalText, WholeNumbersOnly)
{
    struct Case
    {
        AMFVariant value;
        bool whole;
        // Not compared when `whole` is false.
        int64_t number;
    };
    // 13, 13.0 and " 13 " are the same whole number; 13.5 and "13a" are refused, although the
    // lenient reading would take 13 from that text.
    const Case cases[] = {
        {AMFVariant(13), true, 13},   {AMFVariant(13.0), true, 13},   {AMFVariant(" 13 "), true, 13},
        {AMFVariant("-2"), true, -2}, {AMFVariant(13.5), false, 0},   {AMFVariant("13a"), false, 0},
        {AMFVariant(""), false, 0},   {AMFVariant("abc"), false, 0},  {AMFVariant(), false, 0},
        {AMFVariant(true), false, 0}, {AMFVariant::MakeObject(), false, 0},
    };
    for (const Case& c : cases) {
        const std::optional<int64_t> number = ReadWholeNumber(c.value);
        EXPECT_EQ(number.has_value(), c.whole) << c.value.ToString();
        // An empty optional must not be dereferenced; a wrongly empty one has already failed the
        // check above.
        if (number)
            EXPECT_EQ(*number, c.number) << c.value.ToString();
    }
}

// The two ports differ, and so do the two server addresses, so swapped keys would show. "S" gives
// false for the master flag, whose default is true, which proves that the key is read.
AMFVariant FullConfig()
{
    return Map({{"EnterPrise", "1"},
                {"MediaServerIP", "10.1.1.1"},
                {"MediaServerPort", "1935"},
                {"SlaveMediaServerPort", "1936"},
                {"MediaServerInstName", "meeting"},
                {"UploadFileAddr", "upload.php"},
                {"VNCServerIP", "10.1.1.2"},
                {"VNCPort", "5900"},
                {"HDVideo", "T"},
                {"Cycle", "30"},
                {"DOCDownload", "T"},
                {"MultiStream", "F"},
                {"DocConvertServerAddr", "http://conv:81"},
                {"ServerType", "S"},
                {"ProductType", "1"}});
}

// Follows a complete reply into the config and from there into the application.
TEST(JoinConfiguration, MapsEveryKey)
{
    // The web host differs from all addresses in the reply, so a fallback used by mistake would
    // fail the checks below.
    const MeetingConfig config = MeetingConfig::FromReply(FullConfig(), "web.host", "http://web.host:8080");
    EXPECT_EQ(config.m_strEnterPrise, "1");
    EXPECT_EQ(config.m_strMediaServerIP, "10.1.1.1");
    EXPECT_EQ(config.m_strMediaServerPort, "1935");
    EXPECT_EQ(config.m_strSlaveMediaServerPort, "1936");
    EXPECT_EQ(config.m_strMediaServerInstName, "meeting");
    EXPECT_EQ(config.m_strVNCServerIP, "10.1.1.2");
    EXPECT_EQ(config.m_strVNCPort, "5900");
    EXPECT_TRUE(config.m_bHDVideo);
    EXPECT_EQ(config.m_strCycle, "30");
    EXPECT_TRUE(config.m_bDocDownload);
    EXPECT_FALSE(config.m_bMultiStream);
    EXPECT_FALSE(config.m_bMasterServer);
    EXPECT_EQ(config.m_strProductType, "1");
    // The conversion address comes from the reply, so port 81 must appear here and not the web
    // port 8080.
    EXPECT_EQ(config.UploadUrl(), "http://conv:81/upload.php");
    EXPECT_EQ(config.DownloadBase(), "http://conv:81");

    // ApplyTo is checked on a fresh application object, including the upload URL that it builds on
    // the way.
    CMeetingApp app;
    config.ApplyTo(app);
    EXPECT_TRUE(app.m_bHDVideo);
    EXPECT_EQ(app.m_strCycle, "30");
    EXPECT_TRUE(app.m_bDocDownload);
    EXPECT_FALSE(app.m_bMultiStream);
    EXPECT_EQ(app.m_strDocConvertServerAddr, "http://conv:81");
    EXPECT_EQ(app.m_strUploadUrl, "http://conv:81/upload.php");
    EXPECT_EQ(app.m_strProductType, QStringLiteral("1"));
}

// Whatever leaves the addresses without text, from empty keys to a reply that is no map, must end
// in the same fallbacks.
TEST(JoinConfiguration, EmptyAddressesMeanTheWebHost)
{
    struct Case
    {
        const char* what;
        AMFVariant reply;
    };
    // In the wrong-kind row the number 5 must not become the text "5". The array row has type
    // VT_Object like a map and has to be told apart by IsArray.
    const Case cases[] = {
        {"keys empty", Map({{"MediaServerIP", ""}, {"VNCServerIP", ""}, {"DocConvertServerAddr", ""}})},
        {"keys missing", AMFVariant::MakeObject()},
        {"keys of the wrong kind", Map({{"MediaServerIP", 5}, {"VNCServerIP", AMFVariant::MakeArray()}})},
        {"no map at all", AMFVariant("junk")},
        {"an array", Servers(2)},
    };
    for (const Case& c : cases) {
        const MeetingConfig config = MeetingConfig::FromReply(c.reply, "web.host", "http://web.host:8080");
        EXPECT_EQ(config.m_strMediaServerIP, "web.host") << c.what;
        EXPECT_EQ(config.m_strVNCServerIP, "web.host") << c.what;
        // This fallback is the full base URL with scheme and port, while the two above are the
        // bare host.
        EXPECT_EQ(config.m_strDocConvertServerAddr, "http://web.host:8080") << c.what;
        // Without a ServerType the server counts as master, whereas a missing switch counts as
        // off.
        EXPECT_TRUE(config.m_bMasterServer) << c.what;
        EXPECT_FALSE(config.m_bHDVideo) << c.what;
    }
}

// Checks the kind of each reply shape and the code that comes with it.
TEST(JoinProperties, ClassifiesTheResult)
{
    struct Case
    {
        const char* what;
        AMFVariant result;
        JoinPropertiesKind kind;
        // 0 where no code is expected. As the variable starts at 0 for each row, this also checks
        // that Classify leaves it alone for the other kinds.
        int code;
    };
    // An empty map still counts as properties, while a list does not. 1e300 is finite and has no
    // fraction, so it is left to the int range check to turn it away.
    const Case cases[] = {
        {"null", AMFVariant(), JoinPropertiesKind::Missing, 0},
        {"a number", AMFVariant(13.0), JoinPropertiesKind::JoinError, 13},
        {"an integer", AMFVariant(24), JoinPropertiesKind::JoinError, 24},
        {"a text holding a number", AMFVariant("13"), JoinPropertiesKind::JoinError, 13},
        {"a map", Map({{"m_LayoutMode", "1"}}), JoinPropertiesKind::Properties, 0},
        {"an empty map", AMFVariant::MakeObject(), JoinPropertiesKind::Properties, 0},
        {"an array", Servers(1), JoinPropertiesKind::Missing, 0},
        {"other text", AMFVariant("locked"), JoinPropertiesKind::Missing, 0},
        {"a boolean", AMFVariant(false), JoinPropertiesKind::Missing, 0},
        {"a fraction", AMFVariant(13.5), JoinPropertiesKind::Missing, 0},
        {"a huge number", AMFVariant(1e300), JoinPropertiesKind::Missing, 0},
    };
    for (const Case& c : cases) {
        int code = 0;
        EXPECT_EQ(JoinProperties::Classify(c.result, &code), c.kind) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
    }
}

// Gives each field a value of its own kind and mixes in texts that are not clean numbers.
TEST(JoinProperties, MapsEveryKeyAndNonNumericTextReadsZero)
{
    // "abc" and the empty text must read 0, " 3" reads 3 and "1x" reads 1. The m_useage digits are
    // too many for a 64-bit number, so they survive only as text. FromResult has no field for
    // m_linkurl, and the extra key must do no harm.
    const AMFVariant result = Map({{"m_LayoutMode", "2"},
                                   {"m_MaxOpenVideoNum", "6"},
                                   {"m_MaxSpeakerNum", "abc"},
                                   {"m_VideoCodecType", "1"},
                                   {"m_VideoSize", " 3"},
                                   {"m_TimeBegin", "1765000000"},
                                   {"m_TimeEnd", "4102444800"},
                                   {"m_isModifySetting", "1"},
                                   {"m_meetingid", "1001"},
                                   {"m_serial", "77"},
                                   {"m_useage", "11111111111111111111111"},
                                   {"m_audiomode", ""},
                                   {"m_linkurl", "http://x"},
                                   {"m_scheduleinfo", "s"},
                                   {"m_speakerinfo", "p"},
                                   {"m_meetinginfo", "i"},
                                   {"m_MeetingName", "\xE4\xBC\x9A"},
                                   {"m_ProductType", "1"},
                                   {"m_SaveChat", "1x"},
                                   {"m_MeetingUserType", "0"}});
    const JoinProperties p = JoinProperties::FromResult(result);
    EXPECT_EQ(p.m_nLayoutMode, 2);
    EXPECT_EQ(p.m_nMaxOpenVideoNum, 6);
    EXPECT_EQ(p.m_nMaxSpeakerNum, 0);
    EXPECT_EQ(p.m_nVideoCodecType, 1);
    EXPECT_EQ(p.m_nVideoSize, 3);
    EXPECT_EQ(p.m_nTimeBegin, 1765000000);
    // Above the int maximum, so this fails if the end time is ever read through the int version.
    EXPECT_EQ(p.m_nTimeEnd, 4102444800LL);
    EXPECT_EQ(p.m_nModifySetting, 1);
    EXPECT_EQ(p.m_strMeetingID, "1001");
    EXPECT_EQ(p.m_strSerial, "77");
    EXPECT_EQ(p.m_strUseage, "11111111111111111111111");
    EXPECT_EQ(p.m_nAudioMode, 0);
    EXPECT_EQ(p.m_strScheduleInfo, "s");
    EXPECT_EQ(p.m_strSpeakerInfo, "p");
    EXPECT_EQ(p.m_strMeetingInfo, "i");
    // The UTF-8 bytes must arrive unchanged.
    EXPECT_EQ(p.m_strMeetingName, "\xE4\xBC\x9A");
    EXPECT_EQ(p.m_nProductType, 1);
    EXPECT_EQ(p.m_nSaveChat, 1);
    EXPECT_EQ(p.m_strMeetingUserType, "0");

    // Numbers where texts belong still read; maps read as nothing.
    const JoinProperties odd = JoinProperties::FromResult(
        Map({{"m_LayoutMode", 2.0}, {"m_meetingid", 1001.0}, {"m_MeetingName", AMFVariant::MakeObject()}}));
    EXPECT_EQ(odd.m_nLayoutMode, 2);
    // The number 1001.0 is written without a decimal point, so an ID sent as a number equals the
    // same ID sent as text.
    EXPECT_EQ(odd.m_strMeetingID, "1001");
    EXPECT_EQ(odd.m_strMeetingName, "");
}

// Checks both results of JoinErrorText: the language text, and the bare number when there is none.
TEST(JoinErrors, CodesShowTheirTextOrTheirNumber)
{
    g_MRC_S2C_muchPeople = QStringLiteral("Too many people.");
    g_MRC_S2C_roomLocked = QStringLiteral("Locked.");
    // Left empty on purpose: code 9 has a row, but its empty text must make it show as "9".
    g_MRC_S2C_roomDel = QString();
    struct Case
    {
        int code;
        QString text;
    };
    // 13 and 24 share one text. 16 and -1 have no row and show as their digits, the minus sign
    // included.
    const Case cases[] = {
        {13, QStringLiteral("Too many people.")}, {24, QStringLiteral("Too many people.")},
        {10, QStringLiteral("Locked.")},          {16, QStringLiteral("16")},
        {9, QStringLiteral("9")},                 {-1, QStringLiteral("-1")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinErrorText(c.code), c.text) << c.code;


    // Every code of the properties reply shows its own text.
    const std::pair<int, QString*> texts[] = {
        {11, &g_MRC_S2C_meetingNotStart}, {12, &g_MRC_S2C_meetingIsEnd},   {14, &g_MRC_S2C_PWDWrong},
        {15, &g_MRC_S2C_meetingNotFound}, {22, &g_MRC_S2C_accountFreeze}, {23, &g_MRC_S2C_accountDelete},
    };
    // All texts are set before the first one is checked, so a row pointing at a neighbour's text
    // would show the wrong code.
    for (const auto& [code, text] : texts)
        *text = QStringLiteral("text of ") + QString::number(code);
    for (const auto& [code, text] : texts) {
        EXPECT_EQ(JoinErrorText(code), QStringLiteral("text of ") + QString::number(code)) << code;
        // Cleared once checked, because the texts are globals that outlive this test.
        text->clear();
    }
    g_MRC_S2C_muchPeople.clear();
    g_MRC_S2C_roomLocked.clear();
}

// Checks that an index from 1 to the list's length picks one server and that any other index keeps
// the list whole.
TEST(JoinServers, IndexPicksOneServerOrKeepsTheList)
{
    struct Case
    {
        const char* what;
        int servers;
        int index;
        // The addresses expected in the result, in order; Servers builds the list they are picked
        // from.
        std::vector<std::string> chosen;
    };
    const Case cases[] = {
        {"automatic", 3, 0, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {"second of three", 3, 2, {"10.0.0.2"}},
        {"last", 3, 3, {"10.0.0.3"}},
        {"past the end is automatic", 3, 4, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {"far past the end", 3, 1000, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {"negative", 2, -1, {"10.0.0.1", "10.0.0.2"}},
        {"empty list", 0, 1, {}},
    };
    for (const Case& c : cases) {
        const AMFVariant chosen = ChooseServers(Servers(c.servers), c.index);
        // ASSERT ends the test here, since the loop below indexes the result as a list.
        ASSERT_TRUE(chosen.IsArray()) << c.what;
        std::vector<std::string> ips;
        for (size_t n = 0; n < chosen.MapSize(); ++n)
            ips.push_back(chosen[n]["ip"].AsString());
        // Comparing the collected addresses checks count, order and content at once.
        EXPECT_EQ(ips, c.chosen) << c.what;
    }
    // A value that is no list comes back unchanged even with a valid-looking index.
    EXPECT_EQ(ChooseServers(AMFVariant("junk"), 1), AMFVariant("junk"));
    EXPECT_EQ(ChooseServers(AMFVariant(), 1), AMFVariant());
}

// Builds the connect object once as a master and once as a slave server, and checks each of its
// keys.
TEST(JoinConnectInfo, CarriesTheConfigurationAndTheLocalParticipant)
{
    // Not const, because the loop switches the master flag by hand; all other settings stay the
    // same in both rounds.
    MeetingConfig config = MeetingConfig::FromReply(FullConfig(), "web.host", "http://web.host");
    CParticipant local;
    local.SetNickName(QStringLiteral("Ann"));
    local.SetBuddyID(45);
    const AMFVariant servers = Servers(1);
    struct Case
    {
        bool master;
        const char* port;
    };
    for (const Case c : {Case{true, "1935"}, Case{false, "1936"}}) {
        config.m_bMasterServer = c.master;
        const AMFVariant info = BuildConnectInfo(config, "1001", servers, local.ToMeetingParam());
        // Catches a key added or dropped in BuildConnectInfo that the checks below do not name.
        EXPECT_EQ(info.MapSize(), 10u);
        EXPECT_EQ(info["IsEnterPrise"], "1");
        // The type is checked apart from the value, so the flag cannot turn into a number or a
        // text unnoticed.
        EXPECT_EQ(info["IsMasterServer"].Type(), VT_Bool);
        EXPECT_EQ(info["IsMasterServer"].AsBool(), c.master);
        EXPECT_EQ(info["slaveInfo"], servers);
        EXPECT_EQ(info["serverip"], "10.1.1.1");
        EXPECT_EQ(info["serverTcpPort"], c.port);
        EXPECT_EQ(info["serverUdpPort"], c.port);
        // Stays 1935 in both rounds, unlike the two ports above, which follow the master flag.
        EXPECT_EQ(info["masterServerTcpPort"], "1935");
        EXPECT_EQ(info["meetingName"], "meeting");
        EXPECT_EQ(info["meetingID"], "1001");
        // The participant's map is nested under meetingParam, not merged into the outer object.
        EXPECT_EQ(info["meetingParam"]["m_NickName"], "Ann");
        EXPECT_EQ(info["meetingParam"]["m_BuddyID"], 45);
    }
}

// Checks the translation of net types and that unused settings are dropped.
TEST(JoinProxy, NetTypeGivesTheMediaClientsKind)
{
    struct Case
    {
        int netType;
        int kind;
    };
    // The order is turned round, 1 giving 5 and 2 giving 4, so the kind cannot be had by adding an
    // offset. 0, -1 and 3 all mean no proxy.
    const Case cases[] = {{1, 5}, {2, 4}, {0, 0}, {-1, 0}, {3, 0}};
    for (const Case& c : cases) {
        const MediaProxy proxy = MediaProxy::FromSettings(c.netType, "10.0.0.8", "3128", "u", "p");
        EXPECT_EQ(proxy.kind, c.kind) << c.netType;
        EXPECT_EQ(proxy.InUse(), c.kind != 0) << c.netType;
        // Each row passes a full set of settings, so 0 here proves that FromSettings returned
        // before reading the port.
        EXPECT_EQ(proxy.port, c.kind ? 3128 : 0) << c.netType;
        EXPECT_EQ(proxy.host, c.kind ? "10.0.0.8" : "") << c.netType;
    }
    // Net type 1 puts the proxy in use, so the port text is really read, and without a digit it
    // gives 0.
    EXPECT_EQ(MediaProxy::FromSettings(1, "h", "port", "", "").port, 0);
    EXPECT_EQ(MediaProxy::FromSettings(2, "h", "1080", "", "").password, "");
}

} // namespace
