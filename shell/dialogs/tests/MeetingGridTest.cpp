// Meeting-grid rows: reading, searching and which ids may be joined.

#include "MeetingGrid.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Builds a row in the server's layout. Numbers go in as doubles, the way JSON and AMF numbers
// arrive. The last two arguments are the counts that ReadRow adds into userCount, so 3 and 4 read
// as 7.
AMFVariant Row(unsigned id, unsigned number, const char* name, unsigned a, unsigned b)
{
    AMFVariant row = AMFVariant::MakeObject();
    row["__index__value__0"] = static_cast<double>(id);
    row["__index__value__1"] = static_cast<double>(number);
    row["__index__value__3"] = name;
    row["__index__value__15"] = static_cast<double>(a);
    row["__index__value__16"] = static_cast<double>(b);
    return row;
}

TEST(MeetingGridTest, RowReadsIdNumberNameAndTheSumOfBothCounts)
{
    const MeetingGridRow row = MeetingGrid::ReadRow(Row(1001, 1203, "周会", 3, 4));
    EXPECT_EQ(row.meetingId, 1001u);
    EXPECT_EQ(row.meetingNumber, 1203u);
    EXPECT_EQ(row.name, QStringLiteral("周会"));
    EXPECT_EQ(row.userCount, 7u);
}

// A damaged row reads as id 0, which IsJoinable refuses, so it can never lead into a meeting.
TEST(MeetingGridTest, DamagedRowReadsAsZerosAndEmptyName)
{
    const MeetingGridRow row = MeetingGrid::ReadRow(AMFVariant("not a row"));
    EXPECT_EQ(row.meetingId, 0u);
    EXPECT_TRUE(row.name.isEmpty());
}

TEST(MeetingGridTest, SearchMatchesNameOrNumberCaseSensitively)
{
    struct Case
    {
        const char* text;
        bool matches;
    };
    // The text "o m" spans the blank inside "Demo meeting", so a blank within the search text
    // counts as a character.
    const std::array cases = {
        Case{"Demo", true},   // in the name
        Case{"demo", false},  // case-sensitive
        Case{"12", true},     // in the number 1203, not in the name
        Case{"1203", true},
        Case{"9", false},
        Case{"o m", true},
    };
    const MeetingGridRow row = MeetingGrid::ReadRow(Row(1001, 1203, "Demo meeting", 0, 0));
    for (const Case& c : cases)
        EXPECT_EQ(MeetingGrid::Matches(row, QString::fromUtf8(c.text)), c.matches) << c.text;
}

// The limit lies between 6 and 7; both sides are checked so that an off-by-one change shows.
TEST(MeetingGridTest, ReservedSmallIdsAreNotJoinable)
{
    EXPECT_FALSE(MeetingGrid::IsJoinable(0));
    EXPECT_FALSE(MeetingGrid::IsJoinable(6));
    EXPECT_TRUE(MeetingGrid::IsJoinable(7));
    EXPECT_TRUE(MeetingGrid::IsJoinable(1001));
}

TEST(MeetingGridTest, QueryTakesItsSixValuesFromTheLoginResult)
{
    AMFVariant login = AMFVariant::MakeObject();
    login["deptid"] = "3";
    login["manageroleid"] = 2.0;
    login["parentdept"] = "1";
    login["companyid"] = "www";
    login["realname"] = "Test User";
    login["userid"] = "45";
    // A member outside the six must not reach the query, which the member count below proves.
    login["nickname"] = "ignored";
    const AMFVariant query = MakeMeetingGridQuery(login);
    EXPECT_EQ(query.MemberCount(), 6u);
    EXPECT_EQ(query["UserDepartmentID"].AsString(), "3");
    EXPECT_EQ(query["ManageRoleID"].AsInt(), 2);
    EXPECT_EQ(query["ParentDeptID"].AsString(), "1");
    EXPECT_EQ(query["CompanyID"].AsString(), "www");
    EXPECT_EQ(query["RealName"].AsString(), "Test User");
    EXPECT_EQ(query["UserID"].AsString(), "45");
}

} // namespace

namespace {

TEST(MeetingGridTest, TheNameColumnWidensFromWhatTheNumbersDoNotNeed)
{
    struct Case
    {
        const char* what;
        int name, number, count;
        // In the order name, number, count and join link; the link column stays at 75 throughout.
        std::array<int, 4> widths;
    };
    // The first three columns start at 130. A name of 180 lacks 50, which is just what the number
    // column can spare (130 - 80). A name of 250 lacks 120: the number column gives 50 and the
    // count column 60, and the last 10 make the columns wider in total. In the last case number
    // and count need more than 130, so they give nothing and stay at 130.
    const Case cases[] = {
        {"short names: the list's own widths", 90, 80, 70, {130, 130, 130, 75}},
        {"a long name takes from the number column first", 180, 80, 70, {180, 80, 130, 75}},
        {"then from the count column", 250, 80, 70, {250, 80, 70, 75}},
        {"beyond both the list scrolls", 400, 80, 70, {400, 80, 70, 75}},
        {"headers wider than the default keep theirs", 200, 140, 135, {200, 130, 130, 75}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeetingGrid::ColumnWidths(c.name, c.number, c.count), c.widths) << c.what;
}

} // namespace
