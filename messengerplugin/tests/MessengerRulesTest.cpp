// The plug-in's rules without a window: which address the meeting page
// opens, and which bytes on the window's socket raise it.

#include "MeetingLinkLauncher.h"
#include "MeetingPageAddress.h"
#include "QuitLineReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the address table: `given` is read as UTF-8, and `opened` is the full text that must
// come back, compared byte for byte.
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

// The row's name becomes the end of the test's name. GoogleTest takes only letters, digits and
// underscores there and wants each name once, so a new row needs a unique name without blanks.
INSTANTIATE_TEST_SUITE_P(Rules, PageAddressTest, ::testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The pieces are fed in order to one reader, as separate reads from a socket would be; `verdict`
// is the answer expected after the last of them.
struct LineCase {
    const char* name;
    std::vector<QByteArray> pieces;
    QuitLineReader::Verdict verdict;
};

using V = QuitLineReader::Verdict;

TEST(QuitLineReaderTest, VerdictPerConnection)
{
    // The last two rows test the bound. In the final one kMaxBytes - 4 filler bytes are followed
    // by 11 more, so the newline lies 7 bytes past the bound and the verdict must be Ignore.
    // "RegMsgQuit" without its newline stays at NeedMore, since "RegMsgQuiet" shows that more
    // letters may follow.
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
        // The reader keeps what earlier pieces brought, so each case needs a new one, as each
        // connection does.
        QuitLineReader reader;
        V verdict = V::NeedMore;
        for (const QByteArray& piece : c.pieces)
            verdict = reader.Feed(piece);
        EXPECT_EQ(verdict, c.verdict) << c.name;
        // Room must not fall below zero, even when the pieces together are longer than the bound.
        EXPECT_GE(reader.Room(), 0) << c.name;
    }
}

// A clicked meeting link starts the program installed with the library
// (build tree: beside it; install: bin/ above lib/tessaly/), else the
// desktop's handler; the address is one argument whatever it holds, and
// nothing but a meeting address starts anything.
TEST(MeetingLinkLauncherTest, CommandPerAddressAndInstall)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString build = root.filePath(QStringLiteral("build/bin"));
    const QString installed = root.filePath(QStringLiteral("usr/lib/tessaly"));
    const QString bare = root.filePath(QStringLiteral("bare"));
    // The "usr/lib/tessaly" folder itself stays without a program, so the install row passes only
    // if the search goes up two folders and into "bin".
    for (const QString& folder : {build, installed, root.filePath(QStringLiteral("usr/bin")), bare})
        ASSERT_TRUE(QDir().mkpath(folder));
    // The files are empty because nothing here is run: CommandFor only names a command. What
    // counts is the owner's execute bit.
    const auto makeProgram = [](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    makeProgram(build + QStringLiteral("/tessaly"));
    makeProgram(root.filePath(QStringLiteral("usr/bin/tessaly")));
    // A file with the right name but no execute bit must not be chosen, so the rows with this
    // folder expect the desktop's handler.
    QFile(bare + QStringLiteral("/tessaly")).open(QIODevice::WriteOnly); // not executable

    const QString link = QStringLiteral("ivra://127.0.0.1/1001/Ann/0/0/0/1/52013/");
    // Blanks in escaped form, quotes, `;`, `&` and `$()` must all come back unchanged in one
    // argument.
    const QString hostile = QStringLiteral("ivra://h/1001/a;rm%20-rf%20~;$(id)&x='y'/0/0/0/1/52013/");
    // An empty `program` means that the address must start nothing.
    struct Case {
        const char* name;
        QString address;
        QString folder;
        QString program;
    };
    const Case cases[] = {
        {"build tree", link, build, QDir::cleanPath(build + QStringLiteral("/tessaly"))},
        {"install", link, installed, QDir::cleanPath(root.filePath(QStringLiteral("usr/bin/tessaly")))},
        {"no program: the desktop's handler", link, bare, QStringLiteral("xdg-open")},
        {"unknown folder", link, QString(), QStringLiteral("xdg-open")},
        {"scheme in capitals", QStringLiteral("IVRA://127.0.0.1/1001/Ann/0/0/0/1/52013/"), build,
         QDir::cleanPath(build + QStringLiteral("/tessaly"))},
        {"shell text stays one argument", hostile, bare, QStringLiteral("xdg-open")},
        {"web page", QStringLiteral("http://127.0.0.1/52013"), build, QString()},
        {"local file", QStringLiteral("file:///usr/bin/tessaly"), build, QString()},
        {"other scheme", QStringLiteral("ivrax://127.0.0.1/1001/"), build, QString()},
        {"empty", QString(), build, QString()},
    };
    for (const Case& c : cases) {
        const MeetingLinkLauncher::Command command = MeetingLinkLauncher::CommandFor(c.address, c.folder);
        EXPECT_EQ(command.program, c.program) << c.name;
        // Arguments are compared only where a program is expected.
        if (!c.program.isEmpty())
            EXPECT_EQ(command.arguments, QStringList{c.address}) << c.name;
    }
}

} // namespace
