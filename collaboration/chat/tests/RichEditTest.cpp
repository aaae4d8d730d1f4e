// The chat's rich text box on a real widget offscreen: placeholders for its
// objects, plain-text paste, send keys, its limits, links and the picture
// animation, with the picture control made by class id from libFerlo.so.
#include "CMyRichEditCtrl.h"
#include "ChatFormatText.h"
#include "ComRegistry.h"
#include "ControlTestSupport.h"
#include "ExternalUrl.h"

#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixture for the chat's rich text box, with a message window as its owner that only records what
// it receives. m_box is declared last, so it is destroyed first and its raw pointer to m_owner
// never outlives the window.
class RichEditTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureControlTestApplication(); }

    void SetUp() override
    {
        // Each test starts from a registry file that holds only what libFerlo.so writes next. A
        // failed ASSERT in here skips the test body, so no test runs without the picture control.
        QFile::remove(ComRegistry::DefaultPath());
        ASSERT_EQ(CallServerEntry(BuiltServerPath(QStringLiteral("libFerlo.so")), "DllRegisterServer"), S_OK);
        m_picture = m_dir.filePath(QStringLiteral("smile.png"));
        QImage image(12, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(m_picture));
        // The owner keeps message numbers alone and answers 0; the tests count them through Count.
        m_owner = std::make_unique<CMessageWindow>([this](UINT message, WPARAM, LPARAM) {
            m_messages.push_back(message);
            return LRESULT{0};
        });
        m_box.SetOwner(m_owner.get());
        m_box.resize(300, 200);
    }

    // The opener is global state, and the link test installs one that captures its locals by
    // reference. It has to go before another test can call it.
    void TearDown() override { SetExternalUrlOpener({}); }

    // Runs pending events first, so that messages posted to the owner have arrived when they are
    // counted. The result covers the time since m_messages was last cleared, not since the last
    // call.
    int Count(UINT message)
    {
        QCoreApplication::processEvents();
        return static_cast<int>(std::count(m_messages.begin(), m_messages.end(), message));
    }

    QTemporaryDir m_dir;
    QString m_picture;
    std::unique_ptr<CMessageWindow> m_owner;
    std::vector<UINT> m_messages;
    CMyRichEditCtrl m_box;
};

TEST_F(RichEditTest, ObjectsBecomePlaceholdersInTheirPlaces)
{
    m_box.InsertText(QStringLiteral("ab"), nullptr, nullptr, false, 0);
    ASSERT_TRUE(m_box.InsertAnimatedPicture(m_picture, 7, true));
    m_box.InsertText(QStringLiteral("\r\n"), nullptr, nullptr, false, 0);
    ASSERT_TRUE(m_box.InsertAnimatedPicture(m_picture, 8, true));
    m_box.InsertText(QStringLiteral("c"), nullptr, nullptr, false, 0);
    ASSERT_TRUE(m_box.InsertAnimatedPicture(m_picture, 9, true));
    // An object reads as $*124&@, its value, then $*421&@, at the place where it was inserted.
    // GetText gives the same picture as a single space, so "ab" and picture 7 become "ab ".
    EXPECT_EQ(m_box.ObjectsToText(), QStringLiteral("ab$*124&@7$*421&@\r\n$*124&@8$*421&@c$*124&@9$*421&@"));
    EXPECT_EQ(m_box.GetText(), QStringLiteral("ab \r\n c "));
    EXPECT_EQ(m_box.ObjectValues(), (std::vector<uint32_t>{7, 8, 9}));
}

TEST_F(RichEditTest, PictureThatCannotLoadIsNotInserted)
{
    m_box.InsertText(QStringLiteral("x"), nullptr, nullptr, false, 0);
    // With the registry file gone the control cannot be created by class id. The failed insert
    // must leave neither a placeholder in the text nor a running animation.
    QFile::remove(ComRegistry::DefaultPath());
    EXPECT_FALSE(m_box.InsertAnimatedPicture(m_picture, 7, true)) << "no control registered";
    EXPECT_EQ(m_box.ObjectsToText(), QStringLiteral("x"));
    EXPECT_FALSE(m_box.IsAnimating());
}

TEST_F(RichEditTest, AnimationStopsOnceNoAnimatedPictureRemains)
{
    ASSERT_TRUE(m_box.InsertAnimatedPicture(m_picture, 3, true));
    EXPECT_TRUE(m_box.IsAnimating());
    m_box.ClearAll();
    EXPECT_TRUE(m_box.ObjectsToText().isEmpty());
    // The animation may end a little after ClearAll returns, so the test waits for up to a second
    // instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_box.IsAnimating(); }, 1000));
}

TEST_F(RichEditTest, PasteTakesThePlainTextOnly)
{
    QMimeData data;
    data.setHtml(QStringLiteral("<b>bold</b><img src=\"x.png\">"));
    data.setText(QStringLiteral("bold"));
    m_box.insertPlainText(QString());
    QApplication::clipboard()->setMimeData(new QMimeData);
    // The clipboard takes ownership of the object it is given, so this one is made on the heap;
    // `data` on the stack only supplies the two strings.
    auto* clip = new QMimeData;
    clip->setHtml(data.html());
    clip->setText(data.text());
    QApplication::clipboard()->setMimeData(clip);
    m_box.setFocus();
    // The key and the menu command are two ways into the same paste. Each adds "bold" once, which
    // gives "boldbold".
    QTest::keyClick(&m_box, Qt::Key_V, Qt::ControlModifier);
    m_box.OnCommand(CMyRichEditCtrl::ID_PASTE);
    EXPECT_EQ(m_box.GetText(), QStringLiteral("boldbold"));
    QTextCursor cursor(m_box.document());
    // A cursor reports the format of the character before it, so position 2 reads the "o" of the
    // first "bold".
    cursor.setPosition(2);
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(m_box.ObjectValues().empty());
}

TEST_F(RichEditTest, EnterSendsOrBreaksByMode)
{
    // In mode 0 plain Enter sends, and Shift or Ctrl with Enter breaks the line. Mode 1 swaps
    // plain Enter and Shift+Enter.
    struct Case
    {
        int mode;
        Qt::KeyboardModifiers modifiers;
        bool sends;
    };
    const Case cases[] = {{0, Qt::NoModifier, true},
                          {0, Qt::ShiftModifier, false},
                          {0, Qt::ControlModifier, false},
                          {1, Qt::NoModifier, false},
                          {1, Qt::ShiftModifier, true}};
    for (const Case& c : cases) {
        m_box.ClearAll();
        m_messages.clear();
        m_box.SetSendKeyMode(c.mode);
        QTest::keyClicks(&m_box, QStringLiteral("hi"));
        QTest::keyClick(&m_box, Qt::Key_Return, c.modifiers);
        EXPECT_EQ(Count(WM_CHAT_SEND), c.sends ? 1 : 0) << c.mode << " " << c.modifiers.toInt();
        // Sending only notifies the owner: the box still holds "hi" afterwards, so emptying it is
        // left to whoever handles WM_CHAT_SEND.
        EXPECT_EQ(m_box.GetText(), c.sends ? QStringLiteral("hi") : QStringLiteral("hi\r\n")) << c.mode;
    }
    // The record was last cleared at the start of the fifth case, so this looks only at messages
    // counted since then.
    EXPECT_GT(Count(WM_CHAT_TEXTCHANGED), 0);
}

TEST_F(RichEditTest, SendBoxKeepsItsLimit)
{
    m_box.SetTextLimit(1024);
    // The text goes in by one call instead of by keys, so the limit must cut a long insert to its
    // first 1024 characters, not just stop typing.
    m_box.insertPlainText(QString(2000, u'x'));
    EXPECT_EQ(m_box.GetText().size(), 1024);
}

TEST_F(RichEditTest, ReceiveBoxKeepsItsLastParagraphs)
{
    m_box.SetParagraphLimit(10000);
    const CHARFORMAT2W format = ChatFormatText::DefaultSendFormat();
    for (int i = 0; i < 10100; ++i)
        m_box.InsertText(QStringLiteral("line %1").arg(i), &format, nullptr, true, 0);
    EXPECT_LE(m_box.document()->blockCount(), 10000);
    EXPECT_TRUE(m_box.document()->lastBlock().previous().text().endsWith(QStringLiteral("line 10099")));
    EXPECT_FALSE(m_box.GetText().contains(QStringLiteral("line 99\r\n")));
}

TEST_F(RichEditTest, InsertedRunTakesItsFormatAndParagraph)
{
    CHARFORMAT2W format = ChatFormatText::DefaultSendFormat();
    format.dwEffects = CFE_BOLD;
    format.crTextColor = RGB(255, 0, 0);
    PARAFORMAT2 paragraph;
    // The indent is in twips, 1440 to the inch: 300 twips are 15 points, or 20 pixels at 96 dpi,
    // the margin expected below.
    paragraph.dxStartIndent = 300;
    // The return value counts the three letters and leaves out the paragraph end added after them.
    EXPECT_EQ(m_box.InsertText(QStringLiteral("red"), &format, &paragraph, true, 0), 3);
    const QTextBlock block = m_box.document()->firstBlock();
    EXPECT_EQ(block.text(), QStringLiteral("red"));
    EXPECT_DOUBLE_EQ(block.blockFormat().leftMargin(), 20.0);
    QTextCursor cursor(m_box.document());
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(RichEditTest, ClickedLinkOpensExactlyItsAddressThroughTheCheckedOpener)
{
    std::vector<QUrl> opened;
    SetExternalUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    m_box.SetAutoUrlDetect(true);
    m_box.setReadOnly(true);
    m_box.show();
    m_box.InsertText(QStringLiteral("see http://a.example/x, then"), nullptr, nullptr, true, 0);
    QTextCursor cursor(m_box.document());
    // The address covers positions 4 to 21, so 8 lies inside it and 25 lies in "then". The comma
    // at 22 follows it directly and must not become part of the opened address.
    cursor.setPosition(8);
    const QPoint inside = m_box.cursorRect(cursor).center();
    cursor.setPosition(25);
    const QPoint outside = m_box.cursorRect(cursor).center();
    QTest::mouseClick(m_box.viewport(), Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseClick(m_box.viewport(), Qt::LeftButton, Qt::NoModifier, outside);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("http://a.example/x"));
    // The owner hears of both clicks, the one that opened the link and the one beside it.
    EXPECT_EQ(Count(WM_CHAT_LBUTTONUP), 2);
    // A link from peer text that is no web address never opens.
    EXPECT_FALSE(CMyRichEditCtrl::OpenLink(QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(opened.size(), 1u);
}

} // namespace
