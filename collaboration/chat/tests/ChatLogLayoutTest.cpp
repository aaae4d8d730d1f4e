// The receive box lays out only what comes into view: a pane shown
// offscreen takes bursts of lines, and what the user sees and does (the end
// in view, lines in order and apart, links, wrapping, the trimmed top) must
// be as with a fully laid out box.
#include "CMyRichEditCtrl.h"
#include "CTextAreaDlg.h"
#include "ChatLogLayout.h"
#include "ControlTestSupport.h"
#include "ExternalUrl.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Everything but the message is fixed, so the lines of a burst differ in their text alone. The
// empty format leaves the pane's own look in place.
AMFVariant Line(const QString& message)
{
    AMFVariant record = AMFVariant::MakeObject();
    record["nickname"] = "Ann";
    record["message"] = message.toStdString();
    record["messageformat"] = std::string();
    record["messagetype"] = 0;
    record["meetbuddyID"] = 5;
    return record;
}

// Works on a pane that is really shown, because the layout follows the viewport and its scroll
// position.
class ChatLogLayoutTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureControlTestApplication(); }

    void SetUp() override
    {
        m_pane.Create(nullptr, false);
        m_pane.resize(500, 300);
        m_pane.SetClock([] { return QDateTime(QDate(2009, 1, 2), QTime(3, 4, 5)); });
        m_pane.show();
    }
    // A test's opener captures a local vector by reference, so it is removed before the next test
    // can reach it.
    void TearDown() override { SetExternalUrlOpener({}); }

    CMyRichEditCtrl& Box() { return *m_pane.ReceiveBox(); }
    // The cast gives null for any other layout class, so the first test asserts it before relying
    // on this.
    ChatLogLayout& Layout() { return *qobject_cast<ChatLogLayout*>(Box().document()->documentLayout()); }
    // Events run once after the whole burst, not after each line, so the layout meets many new
    // paragraphs together, as when a backlog arrives.
    void Burst(int lines, const QString& prefix = QStringLiteral("line"))
    {
        for (int i = 0; i < lines; ++i)
            m_pane.InsertMessage(Line(QStringLiteral("%1 %2").arg(prefix).arg(i)));
        QCoreApplication::processEvents();
    }
    // The block's rectangle in the viewport's coordinates.
    QRectF InView(const QTextBlock& block)
    {
        // The layout answers in document coordinates. A block at 5000 with the bar at 4800 appears
        // at 200 in the viewport.
        return Layout().blockBoundingRect(block).translated(0, -Box().verticalScrollBar()->value());
    }
    // Every laid out paragraph lies below the one before it.
    void ExpectInOrderAndApart(QTextBlock block, int count)
    {
        // Starts below 0 so that a first block at the very top passes. The loop ends early if the
        // document has fewer blocks than asked for.
        qreal bottom = -1;
        for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) {
            const QRectF rect = Layout().blockBoundingRect(block);
            EXPECT_GE(rect.top(), bottom) << block.text().toStdString();
            EXPECT_GT(rect.height(), 0) << block.text().toStdString();
            bottom = rect.bottom();
        }
    }

    CTextAreaDlg m_pane;
};

TEST_F(ChatLogLayoutTest, ABurstEndsInViewWithoutShapingWhatScrolledPastAndTheTopIsLaidOutWhenScrolledTo)
{
    ASSERT_NE(qobject_cast<ChatLogLayout*>(Box().document()->documentLayout()), nullptr);
    Burst(500);
    QScrollBar& bar = *Box().verticalScrollBar();
    EXPECT_EQ(bar.value(), bar.maximum());
    // The document's last block comes after the last message, so the message is the one before it.
    const QTextBlock last = Box().document()->lastBlock().previous();
    ASSERT_EQ(last.text(), QStringLiteral("line 499"));
    const QRectF view = Box().viewport()->rect();
    EXPECT_TRUE(view.contains(InView(last))) << InView(last).top() << " in " << view.height();
    // Block 2 is near the top, far out of view once 500 lines are in, so it must not have been
    // laid out. Asking through IsLaidOut matters, since asking for its rectangle would lay it out.
    EXPECT_FALSE(Layout().IsLaidOut(Box().document()->findBlockByNumber(2)));

    // Jumping to the top brings unshaped blocks into view, and handling events lets the box lay
    // them out.
    bar.setValue(0);
    QCoreApplication::processEvents();
    const QTextBlock first = Box().document()->firstBlock();
    EXPECT_TRUE(Layout().IsLaidOut(first.next()));
    // Block 0 is the heading of the first message, so the message text is in the block after it.
    EXPECT_EQ(first.next().text(), QStringLiteral("line 0"));
    ExpectInOrderAndApart(first, 20);
    // Four blocks: heading and text of the last two messages. They must still be in order after
    // the layout worked at the other end.
    ExpectInOrderAndApart(last.previous().previous().previous(), 4);
    // The next turn's burst ends in view again.
    Burst(300, QStringLiteral("again"));
    EXPECT_EQ(bar.value(), bar.maximum());
    EXPECT_TRUE(view.contains(InView(Box().document()->lastBlock().previous())));
}

TEST_F(ChatLogLayoutTest, ALinkInTheLastLineOfABurstOpensWhenClicked)
{
    std::vector<QUrl> opened;
    // Records the address in place of opening it, and reports success.
    SetExternalUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    Burst(300);
    m_pane.InsertMessage(Line(QStringLiteral("see http://a.example/x, then")));
    QCoreApplication::processEvents();
    const QTextBlock last = Box().document()->lastBlock().previous();
    QTextCursor cursor(Box().document());
    // The link covers characters 4 to 21 of the line, so 8 is inside it. Position 25 further down
    // lies in "then", and that click must open nothing.
    cursor.setPosition(last.position() + 8);
    QTest::mouseClick(Box().viewport(), Qt::LeftButton, Qt::NoModifier, Box().cursorRect(cursor).center());
    cursor.setPosition(last.position() + 25);
    QTest::mouseClick(Box().viewport(), Qt::LeftButton, Qt::NoModifier, Box().cursorRect(cursor).center());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("http://a.example/x"));
    // Finding the link under the pointer lays out nothing above it.
    EXPECT_FALSE(Layout().IsLaidOut(Box().document()->findBlockByNumber(2)));
}

// Sixty words need several lines at a width of 500, and more of them at 250.
TEST_F(ChatLogLayoutTest, ALongLineWrapsToTheBoxAndTheEndStaysInViewWhenItNarrows)
{
    QString words;
    for (int i = 0; i < 60; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    Burst(50);
    m_pane.InsertMessage(Line(words));
    QCoreApplication::processEvents();
    const QTextBlock last = Box().document()->lastBlock().previous();
    const int wide = last.layout()->lineCount();
    EXPECT_GT(wide, 1);
    m_pane.resize(250, 300);
    QCoreApplication::processEvents();
    // A new line after the narrowing must again end in view, although the old layout was made for
    // the wider box.
    m_pane.InsertMessage(Line(QStringLiteral("after")));
    QCoreApplication::processEvents();
    // Called for its effect: asking for the rectangle lays the block out at the current width, so
    // the line count read next is up to date.
    Layout().blockBoundingRect(last);
    EXPECT_GT(last.layout()->lineCount(), wide);
    for (int i = 0; i < last.layout()->lineCount(); ++i)
        EXPECT_LE(last.layout()->lineAt(i).naturalTextWidth(), Box().viewport()->width()) << i;
    EXPECT_TRUE(QRectF(Box().viewport()->rect()).contains(InView(Box().document()->lastBlock().previous())));
    // Covers the long line and the one after it, each with its heading: the long line's new height
    // must push the later blocks down.
    ExpectInOrderAndApart(last.previous(), 4);
}

TEST_F(ChatLogLayoutTest, AfterTheTrimTheFirstKeptLineStartsAtTheTop)
{
    // Each message takes two paragraphs, so half the limit plus 50 messages is 100 paragraphs too
    // many, and the oldest are dropped.
    Burst(CTextAreaDlg::kReceiveParagraphs / 2 + 50);
    const QTextBlock first = Box().document()->firstBlock();
    ASSERT_TRUE(Box().document()->find(QStringLiteral("line 0")).isNull());
    Box().verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    const qreal top = Layout().blockBoundingRect(first).top();
    EXPECT_GE(top, Box().document()->documentMargin());
    // The first kept block may be moved down by the document margin and its own top margin, with 1
    // for rounding. A larger value would mean that the height of the dropped lines was left as a
    // gap.
    EXPECT_LE(top, Box().document()->documentMargin() + first.blockFormat().topMargin() + 1);
    ExpectInOrderAndApart(first, 10);
}

} // namespace
