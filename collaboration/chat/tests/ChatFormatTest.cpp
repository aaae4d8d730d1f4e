// The chat's format text, the received-format rules, the placeholder walker,
// the send keys and the link finder: tables of what a line written by one
// client looks like at another.
#include "ChatFormatStyle.h"
#include "ChatFormatText.h"
#include "ChatLinkFinder.h"
#include "ChatMessageWalker.h"
#include "ChatSendKeys.h"
#include "ControlTestSupport.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

namespace {

// One format text and the fields it must read as. The name also becomes part of the test's name.
struct ReadCase
{
    const char* name;
    const char16_t* text;
    // Leading blanks and a plus sign are passed over and reading stops at the first character that
    // is no digit, so "  +12x" gives 12. A field with no digits gives 0.
    int32_t cbSize;
    // Numbers wrap into 32 bits: 4294967295 and -1 both read as 0xFFFFFFFF.
    uint32_t mask;
    uint32_t effects;
    int32_t height;
    COLORREF colour;
    uint8_t charSet;
    // Held in one byte, so 300 in the text reads as 300 - 256 = 44.
    uint8_t pitch;
    // A face keeps at most kMaxFaceNameLength characters: of 40 letters, the 26 capitals and
    // "abcde" remain, 31 in all.
    const char16_t* face;
};

// Each starts from a record holding 7 everywhere, so untouched fields show.
const ReadCase kReadCases[] = {
    {"misspelled key of the right length reads by position",
     u"cbsize=116;dwmask=3758096399;dweffects=0;yheight=180;yoffset=0;crtestcolor=255;bcharset=1;bpitchandfamily=2;"
     u"szfacename=宋体;",
     116, 3758096399u, 0, 180, 255, 1, 2, u"宋体"},
    {"mask above 2^31 keeps its 32 bits",
     u"cbsize=116;dwmask=4294967295;dweffects=1;yheight=-20;yoffset=0;crtextcolor=-1;bcharset=134;bpitchandfamily=300;"
     u"szfacename=Arial;",
     116, 0xFFFFFFFFu, 1, -20, 0xFFFFFFFFu, 134, 44, u"Arial"},
    {"no separator reads every field as 0 or empty", u"cbsize=116 dwmask=3", 0, 0, 0, 0, 0, 0, 0, u""},
    {"a 40-character face is cut to 31",
     u"cbsize=1;dwmask=2;dweffects=3;yheight=4;yoffset=5;crtextcolor=6;bcharset=7;bpitchandfamily=8;"
     u"szfacename=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn;",
     1, 2, 3, 4, 6, 7, 8, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"},
    {"blanks and a sign before digits, letters after",
     u"cbsize=  +12x;dwmask=-1;dweffects=;yheight=abc;yoffset=0;crtextcolor=0;bcharset=1;bpitchandfamily=0;szfacename=;",
     12, 0xFFFFFFFFu, 0, 0, 0, 1, 0, u""},
    {"a field without its separator starts the search again at the beginning",
     u"cbsize=5;dwmask=6", 5, 0, 0, 0, 0, 0, 0, u""},
};

class ChatFormatReadTest : public testing::TestWithParam<ReadCase>
{
};

TEST_P(ChatFormatReadTest, ReadsTheFieldsByPosition)
{
    const ReadCase& c = GetParam();
    CHARFORMAT2W format;
    // Filled in advance so that a field the text lacks must be overwritten with 0 or an empty
    // face. A reader that skipped it would leave the 7 or "seven" behind.
    format.cbSize = 7;
    format.dwMask = format.dwEffects = 7;
    format.yHeight = format.yOffset = 7;
    format.crTextColor = 7;
    format.bCharSet = format.bPitchAndFamily = 7;
    format.szFaceName = QStringLiteral("seven");
    ChatFormatText::Read(QString::fromUtf16(c.text), format);
    EXPECT_EQ(format.cbSize, c.cbSize);
    EXPECT_EQ(format.dwMask, c.mask);
    EXPECT_EQ(format.dwEffects, c.effects);
    EXPECT_EQ(format.yHeight, c.height);
    EXPECT_EQ(format.crTextColor, c.colour);
    EXPECT_EQ(format.bCharSet, c.charSet);
    EXPECT_EQ(format.bPitchAndFamily, c.pitch);
    EXPECT_EQ(format.szFaceName, QString::fromUtf16(c.face));
}

// GoogleTest accepts letters, digits and underscores in a parameter's name, so each other
// character becomes an underscore: "mask above 2^31 keeps its 32 bits" turns into
// "mask_above_2_31_keeps_its_32_bits". Row names must still differ from one another after this.
INSTANTIATE_TEST_SUITE_P(Texts, ChatFormatReadTest, testing::ValuesIn(kReadCases),
                         [](const auto& info) {
                             std::string name;
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Empty text differs from text without separators: the latter sets the fields to 0, while empty
// text leaves the caller's format as it was. A line sent without a format thus keeps the format it
// was given beforehand.
TEST(ChatFormatTextTest, EmptyTextChangesNothing)
{
    CHARFORMAT2W format = ChatFormatText::HeaderFormat();
    ChatFormatText::Read(QString(), format);
    EXPECT_EQ(format.crTextColor, RGB(0, 102, 153));
    EXPECT_EQ(format.szFaceName, QStringLiteral("宋体"));
}

// Compares the whole text, because readers go by position: order, separators and the closing
// semicolon all count. The height of 180 twips is 9 points, at 20 twips to the point.
TEST(ChatFormatTextTest, WritesTheDefaultSendFormatAsOtherClientsExpect)
{
    EXPECT_EQ(ChatFormatText::Write(ChatFormatText::DefaultSendFormat()),
              QStringLiteral("cbsize=116;dwmask=3758096391;dweffects=0;yheight=180;yoffset=0;crtextcolor=0;bcharset=1;"
                             "bpitchandfamily=0;szfacename=宋体;"));
}

// Read takes 134 from a text as it stands, as kReadCases shows, so it is Write that puts 1
// whatever the format holds.
TEST(ChatFormatTextTest, CharSetAlwaysReadsBackAsOne)
{
    CHARFORMAT2W format = ChatFormatText::DefaultSendFormat();
    format.bCharSet = 134;
    CHARFORMAT2W back;
    ChatFormatText::Read(ChatFormatText::Write(format), back);
    EXPECT_EQ(back.bCharSet, 1);
    EXPECT_EQ(back.dwMask, format.dwMask);
}

// The face bytes are not valid UTF-8, so the default face takes their place. The other fields are
// plain ASCII and must still be read: 240 twips, and 255, which is pure red because a COLORREF
// keeps red in its low byte.
TEST(ChatFormatTextTest, FaceThatIsNotUtf8ReadsAsTheDefaultFace)
{
    // The system broadcast's face: 宋体 in GBK bytes.
    const std::string text = "cbsize=116;dwmask=3758096391;dweffects=0;yheight=240;yoffset=0;crtextcolor=255;bcharset=1;"
                             "bpitchandfamily=0;szfacename=\xCB\xCE\xCC\xE5;";
    CHARFORMAT2W format;
    ChatFormatText::ReadUtf8(text, format);
    EXPECT_EQ(format.szFaceName, ChatFormatText::DefaultFace());
    EXPECT_EQ(format.yHeight, 240);
    EXPECT_EQ(format.crTextColor, 255u);
}

// A received size and colour, and what may be shown of them. Heights are in twips, so the limits
// of 6 and 36 points are 6 * 20 = 120 and 36 * 20 = 720.
struct ClampCase
{
    const char* name;
    int32_t height;
    COLORREF colour;
    int32_t shownHeight;
    COLORREF shownColour;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
// The same colour that HeaderFormat uses.
constexpr COLORREF kFallback = RGB(0, 102, 153);

const ClampCase kClampCases[] = {
    {"readable line unchanged", 240, RGB(255, 0, 0), 240, RGB(255, 0, 0)},
    {"tiny text grows to 6 points", 20, 0, 120, 0},
    {"huge text shrinks to 36 points", 20000, 0, 720, 0},
    {"negative size is the smallest", -500, 0, 120, 0},
    {"white on white becomes the default colour", 180, kWhite, 180, kFallback},
    {"pale yellow on white becomes the default colour", 180, RGB(255, 255, 200), 180, kFallback},
    {"high byte of the colour is ignored", 180, 0xFF0000FFu, 180, RGB(255, 0, 0)},
};

// Colours are judged against a white background: one too close to it gives way to the fallback.
// For 0xFF0000FF the high byte is dropped first, which leaves 0x000000FF, plain red.
TEST(ChatFormatStyleTest, ReceivedFormatIsClamped)
{
    for (const ClampCase& c : kClampCases) {
        CHARFORMAT2W format = ChatFormatText::DefaultSendFormat();
        format.yHeight = c.height;
        format.crTextColor = c.colour;
        const CHARFORMAT2W shown = ChatFormatStyle::ClampReceived(format, kWhite, kFallback);
        EXPECT_EQ(shown.yHeight, c.shownHeight) << c.name;
        EXPECT_EQ(shown.crTextColor, c.shownColour) << c.name;
    }
}

// An effect counts when its mask bit is set as well. The send mask has the bold bit but not the
// strike-out bit, so of the two effects set here just bold arrives.
TEST(ChatFormatStyleTest, MaskDecidesWhatTheQtFormatCarries)
{
    EnsureControlTestApplication(); // the face needs the font database
    CHARFORMAT2W format = ChatFormatText::DefaultSendFormat();
    format.dwEffects = CFE_BOLD | CFE_STRIKEOUT;
    format.crTextColor = RGB(255, 0, 0);
    const QTextCharFormat qt = ChatFormatStyle::ToQt(format);
    EXPECT_EQ(qt.fontWeight(), QFont::Bold);
    EXPECT_FALSE(qt.hasProperty(QTextFormat::FontStrikeOut)) << "strike-out is not in the send mask";
    EXPECT_EQ(qt.foreground().color(), QColor(255, 0, 0));
    // 180 twips / 20 = 9 points.
    EXPECT_DOUBLE_EQ(qt.fontPointSize(), 9.0);
    // Automatic colour wins over the red still in the format: no foreground is set, so the text
    // falls back on the widget's own colour.
    format.dwEffects |= CFE_AUTOCOLOR;
    EXPECT_FALSE(ChatFormatStyle::ToQt(format).hasProperty(QTextFormat::ForegroundBrush));
}

// The default face, its "-PUA" variant and a blank name must all lead to the same family, so lines
// that name any of them look alike.
TEST(ChatFormatStyleTest, ChineseDefaultFacesShowInAnInstalledFamily)
{
    EnsureControlTestApplication();
    const QString family = ChatFormatStyle::Family(QStringLiteral("宋体"));
    EXPECT_EQ(ChatFormatStyle::Family(QStringLiteral("宋体-PUA")), family);
    EXPECT_EQ(ChatFormatStyle::Family(QStringLiteral("  ")), family);
    // Fonts differ between machines, so the exact family is checked where this one is installed.
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")))
        EXPECT_EQ(family, QStringLiteral("Noto Sans CJK SC"));
    // A face outside the Chinese defaults keeps its name.
    EXPECT_EQ(ChatFormatStyle::Family(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
}

// --- placeholders ---

struct WalkCase
{
    const char* name;
    const char16_t* message;
    const char16_t* expected; // text runs as written, pictures as [n]
};

// In the last row 4294967299 is 2^32 + 3. Cut to 32 bits it would become 3, a picture in the
// table, so the range check has to come before any narrowing.
const WalkCase kWalkCases[] = {
    {"picture in the table", u"a$*124&@3$*421&@", u"a[3]"},
    {"picture not in the table disappears", u"a$*124&@4$*421&@b", u"ab"},
    {"number over 1000 disappears even when listed", u"a$*124&@1001$*421&@", u"a"},
    {"number with blanks, sign and trailing letters", u"$*124&@ +3x$*421&@", u"[3]"},
    {"negative number disappears", u"$*124&@-3$*421&@z", u"z"},
    {"two pictures in order", u"$*124&@3$*421&@-$*124&@1000$*421&@", u"[3]-[1000]"},
    {"opening marker without its close is text", u"x$*124&@3 and more", u"x$*124&@3 and more"},
    {"closing marker before any opening is text", u"$*421&@y", u"$*421&@y"},
    {"line breaks become paragraph breaks", u"one\r\ntwo\rthree", u"one\ntwo\nthree"},
    {"object characters of a peer are dropped", u"a\uFFFCb", u"ab"},
    {"huge number does not wrap onto a listed one", u"$*124&@4294967299$*421&@", u""},
};

TEST(ChatMessageWalkerTest, SplitsTextAndPictures)
{
    // 1001 is listed on purpose: its placeholder must vanish because of the limit of 1000, not
    // because the table lacks it.
    const ChatPictureTable pictures{{3, QStringLiteral("/p/3.gif")}, {1000, QStringLiteral("/p/1000.gif")},
                                    {1001, QStringLiteral("/p/1001.gif")}};
    for (const WalkCase& c : kWalkCases) {
        QString shown;
        // Joins the pieces into one string with pictures as [n], so the order is checked while the
        // places where one text run ends and the next begins stay open.
        for (const ChatMessagePiece& piece : ChatMessageWalker::Walk(QString::fromUtf16(c.message), pictures)) {
            if (piece.kind == ChatMessagePiece::Kind::Picture) {
                shown += QStringLiteral("[%1]").arg(piece.number);
                // A picture piece carries the file's path from the table in its text.
                EXPECT_EQ(piece.text, pictures.at(piece.number)) << c.name;
            } else {
                shown += piece.text;
            }
        }
        EXPECT_EQ(shown, QString::fromUtf16(c.expected)) << c.name;
    }
}

// The number stands between an opening and a closing marker, the pair that Walk looks for.
TEST(ChatMessageWalkerTest, PlaceholderIsWrittenAsOtherClientsRead)
{
    EXPECT_EQ(ChatMessageWalker::Placeholder(7), QStringLiteral("$*124&@7$*421&@"));
}

// --- send keys ---

TEST(ChatSendKeysTest, EnterSendsByModeAndModifier)
{
    using A = ChatSendKeys::Action;
    struct Case
    {
        int mode;
        bool ctrlOrShift;
        A action;
    };
    // Mode -3 shows that any value other than 0 behaves like mode 1.
    const Case cases[] = {{0, false, A::Send}, {0, true, A::LineBreak}, {1, false, A::LineBreak},
                          {1, true, A::Send},  {-3, true, A::Send}};
    for (const Case& c : cases)
        EXPECT_EQ(ChatSendKeys::EnterAction(c.mode, c.ctrlOrShift), c.action) << c.mode << " " << c.ctrlOrShift;
}

// --- links ---

TEST(ChatLinkFinderTest, FindsExactlyTheAddress)
{
    // A text, the address to be found in it, and where the link starts.
    struct Case
    {
        const char16_t* text;
        const char16_t* address; // empty: no link
        qsizetype start;
    };
    // Punctuation after an address stays out of it, whether a comma, a bracket with a full stop,
    // or the Chinese full stop, while Chinese characters inside a path belong to it. A scheme with
    // nothing after it is no link.
    const Case cases[] = {
        {u"see http://a.example/x, then", u"http://a.example/x", 4},
        {u"(https://b.example/q?a=1).", u"https://b.example/q?a=1", 1},
        {u"go www.c.example now", u"http://www.c.example", 3},
        {u"看这里http://d.example/路径。", u"http://d.example/路径", 3},
        {u"only http:// here", u"", 0},
        {u"javascript:alert(1) file:///etc/passwd", u"", 0},
        // Any case: the quick look for "://" and "www." must not skip them.
        {u"HTTPS://E.example/A", u"HTTPS://E.example/A", 0},
        {u"at WwW.f.example", u"http://WwW.f.example", 3},
        {u"ww.g.example http:/h.example", u"", 0},
    };
    for (const Case& c : cases) {
        const std::vector<ChatLink> links = ChatLinkFinder::Find(QString::fromUtf16(c.text));
        const QString expected = QString::fromUtf16(c.address);
        if (expected.isEmpty()) {
            EXPECT_TRUE(links.empty()) << QString::fromUtf16(c.text).toStdString();
            continue;
        }
        // Asserted, not just expected, because links[0] must not be read from an empty list.
        ASSERT_EQ(links.size(), 1u) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(links[0].address, expected);
        EXPECT_EQ(links[0].start, c.start);
    }
}

} // namespace
