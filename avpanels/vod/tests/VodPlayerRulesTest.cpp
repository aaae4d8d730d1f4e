/*
 * Tests of the record list and of the player's rules, with no window or network behind them. Rows
 * built as the server's reply would hold them go through the list's parser, and the rules run
 * against a sink that writes each effect to a log as a short text. The fixture loads one record
 * and empties that log, so a test compares only the effects of its own calls. Comparing whole logs
 * also fixes the order of the effects, which several tests are about.
 */
#include "AMFVariant.h"
#include "VodPlayerRules.h"
#include "VodRecordList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes variants instead of plain types, so a test can pass a text, a number or a default-made
// variant for the same key.
AMFVariant Row(AMFVariant name, AMFVariant id, AMFVariant duration)
{
    AMFVariant row = AMFVariant::MakeObject();
    row["name"] = name;
    row["id"] = id;
    row["duration"] = duration;
    return row;
}

// Records every effect the page would carry out, in order.
class RecordingSink final : public IVodPlayerSink
{
public:
    void RequestRecordList() override { log.push_back("request"); }
    void PublishPlayerItem(int id) override { log.push_back("publish " + std::to_string(id)); }
    void DeletePlayerItem() override { log.push_back("delete"); }
    void Navigate(const std::string& url) override { log.push_back("navigate " + url); }
    void ApplyLayout(bool playing) override { log.push_back(playing ? "layout playing" : "layout listing"); }
    void EnableRefresh(bool on) override { log.push_back(on ? "refresh on" : "refresh off"); }
    void EnableStop(bool on) override { log.push_back(on ? "stop on" : "stop off"); }
    std::vector<std::string> log;
};

TEST(VodRecordListTest, LengthTexts)
{
    // 3725 s is 1 h, 2 min and 5 s. Below one hour the hour part is left out, and hours wrap after
    // a day: 90000 - 86400 = 3600 s, which reads 01:00:00.
    const struct
    {
        int seconds;
        const char* text;
    } cases[] = {{3725, "01:02:05"}, {59, "00:59"}, {90000, "01:00:00"}, {0, "00:00"}, {3599, "59:59"}};
    for (const auto& c : cases)
        EXPECT_EQ(VodRecordList::LengthText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(VodRecordListTest, RowsFromTheReplyLeaveOutWhatIsNotAPlainNumber)
{
    AMFVariant rows = AMFVariant::MakeArray();
    const struct
    {
        const char* what;
        AMFVariant id;
        AMFVariant duration;
        bool kept;
    } cases[] = {
        {"decimal texts", AMFVariant(std::string("7")), AMFVariant(std::string("59000")), true},
        {"numbers", AMFVariant(8), AMFVariant(3725000.0), true},
        {"id not a number", AMFVariant(std::string("7a")), AMFVariant(std::string("1000")), false},
        {"negative id", AMFVariant(std::string("-3")), AMFVariant(std::string("1000")), false},
        {"id 0", AMFVariant(std::string("0")), AMFVariant(std::string("1000")), false},
        {"oversized id", AMFVariant(std::string("99999999999")), AMFVariant(std::string("1000")), false},
        {"negative duration", AMFVariant(std::string("9")), AMFVariant(std::string("-1000")), false},
        {"oversized duration", AMFVariant(std::string("9")), AMFVariant(std::string("999999999999999999")), false},
        {"duration with a blank", AMFVariant(std::string("9")), AMFVariant(std::string(" 1000")), false},
        {"missing duration", AMFVariant(std::string("9")), AMFVariant(), false},
    };
    // The description doubles as the record's name, so the names that survive tell which cases
    // were kept.
    for (const auto& c : cases)
        rows.PushToArray(Row(AMFVariant(std::string(c.what)), c.id, c.duration));
    const std::vector<VodRecordRow> kept = VodRecordList::FromReply(rows);
    std::vector<std::string> names;
    for (const VodRecordRow& row : kept)
        names.push_back(row.m_strName);
    EXPECT_EQ(names, (std::vector<std::string>{"decimal texts", "numbers"}));
    // ASSERT ends the test here, since the lines below index both rows.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].m_nRecordID, 7);
    // Durations arrive in milliseconds and are kept in seconds, from text and number alike: 59000
    // gives 59, 3725000.0 gives 3725.
    EXPECT_EQ(kept[0].m_nSeconds, 59);
    EXPECT_EQ(VodRecordList::LengthText(kept[0].m_nSeconds), QStringLiteral("00:59"));
    EXPECT_EQ(kept[1].m_nSeconds, 3725);
}

TEST(VodPlayerTest, PlayerAddressCarriesTheIdsAndEncodesTheMeeting)
{
    EXPECT_EQ(VodPlayer::PlayerAddress("http://127.0.0.1:8080", 12, "1002"),
              "http://127.0.0.1:8080/static/flex/VODPlayer.swf?recordid=12&meetingid=1002");
    // Left as it is, the & would start a new parameter and the # would cut off the rest of the
    // query.
    EXPECT_EQ(VodPlayer::PlayerAddress("http://h", 3, "10&x=1 #"),
              "http://h/static/flex/VODPlayer.swf?recordid=3&meetingid=10%26x%3D1%20%23");
}

TEST(VodPlayerTest, BothLayouts)
{
    const VodPlayer::LayoutRows& playing = VodPlayer::Layout(true);
    const VodPlayer::LayoutRows& listing = VodPlayer::Layout(false);
    // Rows 2 and 3 are where the layouts differ here: the button shown and the control that fills
    // the area.
    EXPECT_STREQ(playing.rows[2], " 25,,StopBtn,");
    EXPECT_STREQ(playing.rows[3], " X,VodPlayer,-,");
    EXPECT_STREQ(listing.rows[2], " 25,RefreshBtn,,");
    EXPECT_STREQ(listing.rows[3], " X,VodList,-,");
}

class VodPlayerRulesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        AMFVariant rows = AMFVariant::MakeArray();
        rows.PushToArray(Row(AMFVariant(std::string("Weekly")), AMFVariant(std::string("41")),
                             AMFVariant(std::string("3725000"))));
        rules.SetRecordList(rows);
        // Drops whatever loading the list reported.
        sink.log.clear();
    }
    // Must stay above the rules, which are constructed with a reference to it.
    RecordingSink sink;
    VodPlayerRules rules{sink, "http://127.0.0.1:8080", "1002"};
};

TEST_F(VodPlayerRulesTest, TheChairmansStartPublishesBeforeTheOwnPageNavigates)
{
    rules.SetChairman(true);
    rules.StartClicked(0);
    EXPECT_EQ(sink.log, (std::vector<std::string>{
                            "publish 41",
                            "navigate http://127.0.0.1:8080/static/flex/VODPlayer.swf?recordid=41&meetingid=1002",
                            "layout playing", "stop on"}));
    EXPECT_TRUE(rules.Playing());
}

TEST_F(VodPlayerRulesTest, StartIsTheChairmansAndNeedsARow)
{
    // Three starts without effect: before the chairman's right is given, one row past the single
    // record, and with a negative row. The empty log also shows that SetChairman alone reports
    // nothing.
    rules.StartClicked(0);
    rules.SetChairman(true);
    rules.StartClicked(1);
    rules.StartClicked(-1);
    EXPECT_TRUE(sink.log.empty());
    EXPECT_FALSE(rules.Playing());
}

TEST_F(VodPlayerRulesTest, AParticipantFollowsTheBusWithStopGrey)
{
    rules.PlayRecord(41);
    EXPECT_EQ(sink.log.back(), "stop off");
    EXPECT_TRUE(rules.Playing());
    sink.log.clear();
    // Id 0 on the bus means that nothing is played, so it takes the page back to the list.
    rules.PlayRecord(0);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"navigate about:blank", "layout listing"}));
    EXPECT_FALSE(rules.Playing());
}

TEST_F(VodPlayerRulesTest, StopDeletesTheItemThenReturnsToTheList)
{
    rules.SetChairman(true);
    rules.PlayRecord(41);
    // Leaves out the effects of starting, so the log holds the stop alone.
    sink.log.clear();
    rules.Stop();
    EXPECT_EQ(sink.log, (std::vector<std::string>{"delete", "navigate about:blank", "layout listing"}));
}

TEST_F(VodPlayerRulesTest, RefreshWorksAgainAfterAFailedReply)
{
    // The button goes off before the request leaves; without the failure path turning it on again
    // it would stay grey.
    rules.Refresh();
    EXPECT_EQ(sink.log, (std::vector<std::string>{"refresh off", "request"}));
    rules.OnRecordListFailed();
    EXPECT_EQ(sink.log.back(), "refresh on");
}

} // namespace
