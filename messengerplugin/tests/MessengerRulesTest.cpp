// The plug-in's rules without a window: which address the meeting page
// opens, and which bytes on the window's socket raise it.

#include "MeetingPageAddress.h"
#include "QuitLineReader.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* name;
    const char* given;
    const char* opened;
};

constexpr AddressCase kAddressCases[] = {
    {"MeetingSchemeBecomesPlainWeb", "ivra://127.0.0.1:8080/52013", "http://127.0.0.1:8080/52013"},
    {"TextBeforeTheMeetingSchemeIsDropped", "open ivra://host/1001/", "http://host/1001/"},
    {"PlainWebOpensAsItIs", "http://host/52013", "http://host/52013"},
    {"SecureWebStaysSecure", "https://host/52013", "https://host/52013"},
    {"SchemeCaseDoesNotMatter", "HTTPS://host/", "HTTPS://host/"},
    {"BareHostGetsPlainWeb", "host:8080/52013", "http://host:8080/52013"},
    {"WebSchemeInsideTheAddressDoesNotCount", "ftp://x/?next=http://y", "http://ftp://x/?next=http://y"},
    {"SecureAfterTheMeetingSchemeStaysSecure", "ivra://https://host/", "https://host/"},
    {"EmptyGetsPlainWeb", "", "http://"},
};

class PageAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PageAddressTest, Opens)
{
    EXPECT_EQ(MeetingPageAddress::Make(QString::fromUtf8(GetParam().given)).toStdString(), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(Rules, PageAddressTest, ::testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LineCase {
    const char* name;
    std::vector<QByteArray> pieces;
    QuitLineReader::Verdict verdict;
};

using V = QuitLineReader::Verdict;

TEST(QuitLineReaderTest, VerdictPerConnection)
{
    const std::vector<LineCase> cases = {
        {"whole line", {"RegMsgQuit\n"}, V::Raise},
        {"line in pieces", {"Reg", "MsgQ", "uit\n"}, V::Raise},
        {"no newline yet", {"RegMsgQuit"}, V::NeedMore},
        {"other line", {"RegMsgQuiet\n"}, V::Ignore},
        {"carriage return", {"RegMsgQuit\r\n"}, V::Ignore},
        {"leading blank", {" RegMsgQuit\n"}, V::Ignore},
        {"empty line", {"\n"}, V::Ignore},
        {"bound without newline", {QByteArray(QuitLineReader::kMaxBytes, 'x')}, V::Ignore},
        {"line beyond the bound is never read", {QByteArray(QuitLineReader::kMaxBytes - 4, 'x'), "RegMsgQuit\n"}, V::Ignore},
    };
    for (const LineCase& c : cases) {
        QuitLineReader reader;
        V verdict = V::NeedMore;
        for (const QByteArray& piece : c.pieces)
            verdict = reader.Feed(piece);
        EXPECT_EQ(verdict, c.verdict) << c.name;
        EXPECT_GE(reader.Room(), 0) << c.name;
    }
}

} // namespace
