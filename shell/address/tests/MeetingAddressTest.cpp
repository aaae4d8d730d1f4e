/*
 * Checks the address parser, the two builders and the number and escape helpers against tables of
 * literal addresses. Good addresses run as one parameterised test per row, while refused and built
 * ones are looped over inside a single test. The build test feeds its output back into Parse, so a
 * change to the piece order or to the escaping has to be made on both sides to pass.
 */
#include "MeetingAddress.h"
#include "PercentCoding.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// One accepted address and the fields expected from it. Piece 7 has no column; the build test
// below checks m_nNumber.
struct AddressCase
{
    // Becomes part of the test's name, so it must stay unique in the table even after its
    // punctuation is replaced.
    const char* name;
    const char* address;
    const char* webBase;
    const char* meetingId;
    const char* nickName; // UTF-8
    int role;
    bool fromIM;
    // Compared with m_nBuddyID; 0 is also what text without digits gives.
    int account;
    const char* serial;
    int server;
};

const AddressCase kGoodAddresses[] = {
    {"with port and server", "ivra://srv:8080/123/Ann/0/0/45/1/0/2/", "http://srv:8080", "123", "Ann", 0, false, 45,
     "0", 2},
    {"without port", "ivra://srv/123/Ann/0/0/45/1/0/2/", "http://srv", "123", "Ann", 0, false, 45, "0", 2},
    {"nine pieces, no server choice", "ivra://srv/1/A/2/1/7/0/S", "http://srv", "1", "A", 2, true, 7, "S", 0},
    {"escaped UTF-8 name", "ivra://srv/1/%E5%BC%A0/0/0/7/1/0/", "http://srv", "1", "\xE5\xBC\xA0", 0, false, 7, "0",
     0},
    {"escaped slash stays in the name", "ivra://srv/1/A%2FB/0/0/7/1/0/3/", "http://srv", "1", "A/B", 0, false, 7,
     "0", 3},
    {"empty pieces skipped", "ivra:////srv//1/A/0/0/7/1/0//", "http://srv", "1", "A", 0, false, 7, "0", 0},
    {"percent at the end stays", "ivra://srv/1/A%4/0/0/7/1/0/", "http://srv", "1", "A%4", 0, false, 7, "0", 0},
    {"percent before non-hex stays", "ivra://srv/1/A%zz/0/0/7/1/0/", "http://srv", "1", "A%zz", 0, false, 7, "0", 0},
    {"plus stays plus", "ivra://srv/1/A+B/0/0/7/1/0/", "http://srv", "1", "A+B", 0, false, 7, "0", 0},
    {"non-numeric numbers read as 0", "ivra://srv/1/A/x/0/abc/1/0/z/", "http://srv", "1", "A", 0, false, 0, "0", 0},
    {"numbers stop at the first non-digit", "ivra://srv/1/A/ 2x/0/45abc/1/0/3z/", "http://srv", "1", "A", 2, false,
     45, "0", 3},
    {"flag only exactly 1", "ivra://srv/1/A/0/01/7/1/0/", "http://srv", "1", "A", 0, false, 7, "0", 0},
    {"extra pieces ignored", "ivra://srv/1/A/0/0/7/1/0/2/x/y/", "http://srv", "1", "A", 0, false, 7, "0", 2},
    {"scheme in capitals", "IVRA://srv/1/A/0/0/7/1/0/", "http://srv", "1", "A", 0, false, 7, "0", 0},
    {"blank name counts as a piece", "ivra://srv/1/ /0/0/7/1/0/", "http://srv", "1", " ", 0, false, 7, "0", 0},
};

// TEST_P needs a fixture class that carries the parameter type; there is no shared set-up.
class GoodAddress : public testing::TestWithParam<AddressCase>
{};

TEST_P(GoodAddress, DecodesEveryPiece)
{
    const AddressCase& c = GetParam();
    MeetingAddress address;
    // ASSERT stops the row here, because after any other status the fields hold defaults and the
    // checks below would only add noise.
    ASSERT_EQ(address.Parse(QString::fromUtf8(c.address)), MeetingAddressStatus::Ok);
    EXPECT_EQ(address.WebBaseUrl(), QString::fromUtf8(c.webBase));
    EXPECT_EQ(address.m_strMeetingID, c.meetingId);
    EXPECT_EQ(address.m_strNickName, QString::fromUtf8(c.nickName));
    EXPECT_EQ(address.m_nRole, c.role);
    EXPECT_EQ(address.m_bFromIM, c.fromIM);
    EXPECT_EQ(address.m_nBuddyID, c.account);
    EXPECT_EQ(address.m_strSerial, c.serial);
    EXPECT_EQ(address.m_nServerIndex, c.server);
}

INSTANTIATE_TEST_SUITE_P(Addresses, GoodAddress, testing::ValuesIn(kGoodAddresses),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // googletest accepts only letters, digits and underscores in a
                             // parameter name, so "with port and server" becomes
                             // "with_port_and_server".
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// One refused address and the exact status it must give, so a row also fixes which check comes
// first.
struct BadCase
{
    const char* address;
    MeetingAddressStatus status;
};

const BadCase kBadAddresses[] = {
    {"", MeetingAddressStatus::Empty},
    {"   ", MeetingAddressStatus::Empty},
    {"ivra://srv/1/A/2/1/7/0", MeetingAddressStatus::TooFewPieces},
    {"ivra://srv/1/A/2/1/7/0/////", MeetingAddressStatus::TooFewPieces},
    {"--help", MeetingAddressStatus::TooFewPieces},
    {"http://srv/1/A/0/0/7/1/0/", MeetingAddressStatus::BadScheme},
    {"ivra://srv%2Fevil/1/A/0/0/7/1/0/", MeetingAddressStatus::BadHost},
    {"ivra://user%40evil.example/1/A/0/0/7/1/0/", MeetingAddressStatus::BadHost},
    {"ivra://sr%20v/1/A/0/0/7/1/0/", MeetingAddressStatus::BadHost},
    {"ivra://srv:http/1/A/0/0/7/1/0/", MeetingAddressStatus::BadPort},
    {"ivra://srv:70000/1/A/0/0/7/1/0/", MeetingAddressStatus::BadPort},
    {"ivra://srv:0/1/A/0/0/7/1/0/", MeetingAddressStatus::BadPort},
    {"ivra://srv/1/A%00B/0/0/7/1/0/", MeetingAddressStatus::BadEscape},
    {"ivra://srv/1/%FF%FE/0/0/7/1/0/", MeetingAddressStatus::BadEscape},
};

TEST(MeetingAddress, RefusesMalformedAndHostileAddresses)
{
    for (const BadCase& c : kBadAddresses) {
        MeetingAddress address;
        // A value other than the default, so that the check for 0 below proves Parse has reset the
        // object.
        address.m_nBuddyID = 99;
        EXPECT_EQ(address.Parse(QString::fromUtf8(c.address)), c.status) << c.address;
        // Nothing of a refused address is kept.
        EXPECT_EQ(address.m_nBuddyID, 0) << c.address;
        EXPECT_TRUE(address.m_strWebHost.isEmpty()) << c.address;
    }
}

TEST(MeetingAddress, RefusesOverlongAddress)
{
    // The name alone fills the limit of 4096; with 13 characters before it and 11 after, the
    // address has 4120. It is well formed otherwise, so only the length can refuse it.
    const QString address = QStringLiteral("ivra://srv/1/") + QString(MeetingAddress::kMaxLength, QLatin1Char('A')) +
                            QStringLiteral("/0/0/7/1/0/");
    MeetingAddress parsed;
    EXPECT_EQ(parsed.Parse(address), MeetingAddressStatus::TooLong);
}

TEST(MeetingAddress, ErrorTextIsTheFixedOne)
{
    // The text is repeated here rather than shared, so changing the constant alone fails the test.
    EXPECT_STREQ(kMeetingAddressError, "command-line parameter error !");
}

// Arguments for one Build call and the address it must give. The account is text, as in Build, but
// holds digits so that it can be compared as a number after parsing.
struct BuildCase
{
    const char* host;
    const char* port;
    int meeting;
    const char* name; // UTF-8
    const char* account;
    int server;
    const char* expected;
};

// The names hold what would break an unescaped address: "/" would start a new piece, and the "%"
// of "50%" has to become "%25" to be read back as a plain percent sign.
const BuildCase kBuilds[] = {
    {"srv", "8080", 123, "Ann", "45", 2, "ivra://srv:8080/123/Ann/0/0/45/1/0/2/"},
    {"srv", "80", 5, "A/B", "7", 0, "ivra://srv:80/5/A%2FB/0/0/7/1/0/0/"},
    {"srv", "80", 5, "\xE5\xBC\xA0 Li", "7", 0, "ivra://srv:80/5/%E5%BC%A0%20Li/0/0/7/1/0/0/"},
    {"srv", "80", 5, "50%", "7", 1, "ivra://srv:80/5/50%25/0/0/7/1/0/1/"},
};

TEST(MeetingAddress, BuildEscapesEachPieceAndParsesBack)
{
    for (const BuildCase& c : kBuilds) {
        const QString built =
            MeetingAddress::Build(QString::fromUtf8(c.host), QString::fromUtf8(c.port), c.meeting,
                                  QString::fromUtf8(c.name), QString::fromUtf8(c.account), c.server);
        EXPECT_EQ(built, QString::fromUtf8(c.expected));
        MeetingAddress parsed;
        // A failed parse ends the whole loop, so the rows after it are not run.
        ASSERT_EQ(parsed.Parse(built), MeetingAddressStatus::Ok) << c.expected;
        EXPECT_EQ(parsed.m_strNickName, QString::fromUtf8(c.name));
        EXPECT_EQ(parsed.m_nServerIndex, c.server);
        EXPECT_EQ(parsed.m_nBuddyID, QString::fromUtf8(c.account).toInt());
        // Build always writes "1" as piece 7, so no column is needed for it.
        EXPECT_EQ(parsed.m_nNumber, 1);
    }
}

TEST(MeetingAddress, UpdaterCopyHasNoSchemeAndServerZero)
{
    EXPECT_EQ(MeetingAddress::BuildUpdaterCopy(QStringLiteral("srv"), QStringLiteral("80"), 5, QStringLiteral("A/B"),
                                               QStringLiteral("7")),
              QStringLiteral("srv:80/5/A%2FB/0/0/7/1/0/0/"));
}

TEST(AddressNumber, FollowsTheDecimalRules)
{
    // The last two rows overflow int in either direction and must saturate. The lowest value is
    // written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    const struct
    {
        const char* text;
        int value;
    } cases[] = {{"", 0},         {"abc", 0},        {"12", 12},       {"  12", 12},
                 {"12ab", 12},    {"-3", -3},        {"+4", 4},        {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases)
        EXPECT_EQ(AddressNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(PercentDecode, CountsEscapes)
{
    // Starts at a value no call can store, so a count that was never written shows up.
    int escapes = -1;
    // "%41" is decoded to "A", while the final "%4" lacks a digit and stays, so one escape is
    // counted.
    EXPECT_EQ(PercentDecode("a%41%4", &escapes), QByteArray("aA%4"));
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(PercentDecode("%", &escapes), QByteArray("%"));
    // The count falls from 1 to 0 because each call overwrites it instead of adding to it.
    EXPECT_EQ(escapes, 0);
}

} // namespace
