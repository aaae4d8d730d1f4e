// One chat pane offscreen: how a received line shows (header, formats, the
// rules a peer's format obeys, pictures from the table), and the font choice.
#include "CMyRichEditCtrl.h"
#include "CTextAreaDlg.h"
#include "ChatFormatText.h"
#include "ComRegistry.h"
#include "ControlTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QScrollBar>
#include <QTextLayout>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// Builds a record as InsertMessage takes it. Leaving out `format` gives an empty messageformat,
// which the pane shows in its own colour.
AMFVariant Line(const char* nickname, const QString& message, const std::string& format = {})
{
    AMFVariant record = AMFVariant::MakeObject();
    record["nickname"] = nickname;
    record["message"] = message.toStdString();
    record["messageformat"] = format;
    record["messagetype"] = 0;
    record["meetbuddyID"] = 5;
    return record;
}

// Fixture for one pane with a picture table and a clock set by the test. The pane gets a pointer
// to m_pictures, so it is declared after the table and destroyed before it.
class TextAreaTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureControlTestApplication(); }

    void SetUp() override
    {
        QFile::remove(ComRegistry::DefaultPath());
        ASSERT_EQ(CallServerEntry(BuiltServerPath(QStringLiteral("libFerlo.so")), "DllRegisterServer"), S_OK);
        QImage image(12, 10, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString path = m_dir.filePath(QStringLiteral("3.png"));
        ASSERT_TRUE(image.save(path));
        // Only value 3 has a picture; the placeholder test uses 4 as a value the table does not
        // know.
        m_pictures = {{3, path}};
        m_pane = std::make_unique<CTextAreaDlg>(nullptr, &m_pictures);
        m_pane->Create(nullptr, false);
        m_pane->resize(500, 300);
        // A fixed clock makes the header predictable: it reads 2009-01-02 03:04:05 unless a test
        // sets another clock.
        m_pane->SetClock([] { return QDateTime(QDate(2009, 1, 2), QTime(3, 4, 5)); });
    }

    CMyRichEditCtrl& Box() { return *m_pane->ReceiveBox(); }
    // Gives the format of the first place where `text` occurs. A cursor reports the character
    // before it, so it is put one past the start: for a match at 30 it goes to 31 and reads
    // character 30. The text must not also occur earlier, for example in a header.
    QTextCharFormat FormatAt(const QString& text)
    {
        QTextCursor cursor = Box().document()->find(text);
        EXPECT_FALSE(cursor.isNull()) << text.toStdString();
        cursor.setPosition(cursor.selectionStart() + 1);
        return cursor.charFormat();
    }

    QTemporaryDir m_dir;
    ChatPictureTable m_pictures;
    std::unique_ptr<CTextAreaDlg> m_pane;
};

TEST_F(TextAreaTest, EachLineOfABurstKeepsItsOwnTimeAndFormat)
{
    // The pane reuses the last time text and the last sender's format while
    // they stay the same; a change in either must show on the next line.
    CHARFORMAT2W red = ChatFormatText::DefaultSendFormat();
    red.crTextColor = RGB(255, 0, 0);
    const std::string redText = ChatFormatText::Write(red).toStdString();
    struct Case
    {
        int second;
        const char* text;
        bool red;
    };
    // "two" repeats both time and format, "three" changes both, "four" changes only the format and
    // "five" only the time. Together they catch a kept value that is reused for too long.
    const Case cases[] = {{5, "one", true}, {5, "two", true}, {6, "three", false}, {6, "four", true}, {7, "five", true}};
    int second = 0;
    // The clock reads `second` through a reference, so setting it in the loop moves the time for
    // the next message.
    m_pane->SetClock([&second] { return QDateTime(QDate(2009, 1, 2), QTime(3, 4, second)); });
    for (const Case& c : cases) {
        second = c.second;
        m_pane->InsertMessage(Line("Ann", QString::fromUtf8(c.text), c.red ? redText : std::string()));
    }
    QTextBlock block = Box().document()->firstBlock();
    for (const Case& c : cases) {
        // The seconds are padded to two digits, so 5 shows as "05". A message takes two blocks,
        // its header and its text, which is why the loop steps twice.
        EXPECT_EQ(block.text(), QStringLiteral("Ann (2009-01-02 03:04:%1)").arg(c.second, 2, 10, QChar(u'0'))) << c.text;
        block = block.next();
        EXPECT_EQ(block.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(FormatAt(QString::fromUtf8(c.text)).foreground().color(), c.red ? QColor(255, 0, 0) : QColor(0, 102, 153))
            << c.text;
        block = block.next();
    }
}

TEST_F(TextAreaTest, AFullReceiveBoxDropsItsOldestLinesAndShowsTheNewest)
{
    // A message fills two paragraphs, so half the limit plus 50 messages come to about 100
    // paragraphs too many.
    const int lines = CTextAreaDlg::kReceiveParagraphs / 2 + 50;
    for (int i = 0; i < lines; ++i)
        m_pane->InsertMessage(Line("Ann", QStringLiteral("line %1").arg(i)));
    EXPECT_LE(Box().document()->blockCount(), CTextAreaDlg::kReceiveParagraphs);
    // The document ends in an empty block, so the newest text is in the one before it.
    EXPECT_EQ(Box().document()->lastBlock().previous().text(), QStringLiteral("line %1").arg(lines - 1));
    EXPECT_TRUE(Box().document()->find(QStringLiteral("line 0")).isNull());
}

TEST_F(TextAreaTest, ABurstOfOneTurnIsLaidOutOnceTheTurnEndsAndTheBoxFollowsIt)
{
    m_pane->show();
    // Lines of one turn of the event loop go in as one edit; the next turn
    // must start a new one, or its lines would never be laid out.
    for (int turn = 0; turn < 2; ++turn) {
        for (int i = 0; i < 200; ++i)
            m_pane->InsertMessage(Line("Ann", QStringLiteral("turn %1 line %2").arg(turn).arg(i)));
        // This ends the turn: the work the pane has put off runs here, before the layout and the
        // scroll position are read.
        QCoreApplication::processEvents();
        const QTextBlock newest = Box().document()->lastBlock().previous();
        ASSERT_EQ(newest.text(), QStringLiteral("turn %1 line 199").arg(turn));
        EXPECT_GT(newest.layout()->lineCount(), 0) << "turn " << turn;
        // Without a range to scroll, the next check would hold as 0 == 0 and show nothing.
        EXPECT_GT(Box().verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(Box().verticalScrollBar()->value(), Box().verticalScrollBar()->maximum()) << "turn " << turn;
    }
}

TEST_F(TextAreaTest, ALineShowsAHeaderAtTheLocalTimeThenItsTextInTheSendersFormat)
{
    CHARFORMAT2W red = ChatFormatText::DefaultSendFormat();
    red.dwEffects = CFE_BOLD;
    red.crTextColor = RGB(255, 0, 0);
    m_pane->InsertMessage(Line("Ann", QStringLiteral("bold red"), ChatFormatText::Write(red).toStdString()));
    // This line has no format and follows a bold red one, so it also shows that the earlier format
    // does not carry over.
    m_pane->InsertMessage(Line("Bea", QStringLiteral("plain")));
    const QTextBlock header = Box().document()->firstBlock();
    EXPECT_EQ(header.text(), QStringLiteral("Ann (2009-01-02 03:04:05)"));
    EXPECT_EQ(header.next().text(), QStringLiteral("bold red"));
    EXPECT_GT(header.next().blockFormat().leftMargin(), header.blockFormat().leftMargin()) << "the text is indented";
    EXPECT_EQ(FormatAt(QStringLiteral("bold red")).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatAt(QStringLiteral("bold red")).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(QStringLiteral("plain")).foreground().color(), QColor(0, 102, 153))
        << "an empty format shows in the header's colour";
    // Lines gives the nickname and text without the time.
    EXPECT_EQ(m_pane->Lines(), QStringList({"Ann: bold red", "Bea: plain"}));
}

TEST_F(TextAreaTest, AReceivedFormatIsClampedToStayReadable)
{
    CHARFORMAT2W loud = ChatFormatText::DefaultSendFormat();
    // Heights are in twips, 20 to the point, so this asks for 200 points; the pane shows 36.
    loud.yHeight = 20 * 200;
    // White text would vanish on a white ground. The pane shows it in the colour a message without
    // a format gets.
    loud.crTextColor = RGB(255, 255, 255);
    m_pane->InsertMessage(Line("Eve", QStringLiteral("invisible"), ChatFormatText::Write(loud).toStdString()));
    const QTextCharFormat shown = FormatAt(QStringLiteral("invisible"));
    EXPECT_DOUBLE_EQ(shown.fontPointSize(), 36.0);
    EXPECT_EQ(shown.foreground().color(), QColor(0, 102, 153));
}

TEST_F(TextAreaTest, PlaceholdersShowTheTablesPicturesAndEndTheirParagraph)
{
    struct Case
    {
        const char* message;
        std::vector<uint32_t> pictures;
        const char* text;
    };
    // Picture 3 is inserted and reads back as a space, while the unknown 4 leaves nothing behind.
    // The third case has pictures at both ends of the text, and the last shows that markup and
    // entities stay literal.
    const Case cases[] = {
        {"a$*124&@3$*421&@", {3}, "a "},
        {"a$*124&@4$*421&@", {}, "a"},
        {"$*124&@3$*421&@b$*124&@3$*421&@", {3, 3}, " b "},
        {"<b>x</b>&amp;", {}, "<b>x</b>&amp;"},
    };
    for (const Case& c : cases) {
        Box().ClearAll();
        m_pane->InsertMessage(Line("Ann", QString::fromUtf8(c.message)));
        // The notice has no name and so shows as "next" alone. It lands in a paragraph of its own
        // only if the message before it ended its paragraph, even when that message ends in a
        // picture.
        m_pane->InsertNotice(QString(), QStringLiteral("next"));
        EXPECT_EQ(Box().ObjectValues(), c.pictures) << c.message;
        EXPECT_EQ(Box().GetText(), QStringLiteral("Ann (2009-01-02 03:04:05)\r\n%1\r\nnext\r\n").arg(QString::fromUtf8(c.text)))
            << c.message;
    }
}

TEST_F(TextAreaTest, TheFontChoiceBecomesTheSendFormatAsItsTextCarriesIt)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(14);
    font.setItalic(true);
    m_pane->ApplyFont(font, RGB(0, 128, 0));
    // The values follow from the font: 14 points times 20 give yheight 280, italic is effect 2,
    // and RGB(0, 128, 0) is 128 * 256 = 32768 because green is the second byte.
    EXPECT_EQ(ChatFormatText::Write(m_pane->SendFormat()),
              QStringLiteral("cbsize=116;dwmask=3758096399;dweffects=2;yheight=280;yoffset=0;crtextcolor=32768;bcharset=1;"
                             "bpitchandfamily=0;szfacename=DejaVu Sans;"));
    QFont faceless;
    // A family name of blanks counts as none. The default face is used, not the one chosen just
    // before.
    faceless.setFamily(QStringLiteral("  "));
    m_pane->ApplyFont(faceless, 0);
    EXPECT_EQ(m_pane->SendFormat().szFaceName, QStringLiteral("宋体-PUA"));
}

} // namespace
