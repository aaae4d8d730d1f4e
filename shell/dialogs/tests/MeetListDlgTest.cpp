// The meeting list against a web server: rows, search, refresh and picking.

#include "CMeetListDlg.h"
#include "ShellDialogTestSupport.h"

#include "CListCtrlEx.h"
#include "LanguageTexts.h"
#include "SkinKit.h"
#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The first key level picks the row and the second the field: 0 is the meeting id, 1 the number, 3
// the name, and 15 and 16 are two counts that the list adds up. The ids cover both outcomes of
// joining: 1001 and 1002 can be joined, 6 cannot.
const char* kGrid = R"({"rows":{
  "__index__value__0":{"__index__value__0":1001,"__index__value__1":1203,"__index__value__3":"Demo meeting","__index__value__15":2,"__index__value__16":1},
  "__index__value__1":{"__index__value__0":1002,"__index__value__1":555,"__index__value__3":"Demo meeting of product type 1","__index__value__15":0,"__index__value__16":0},
  "__index__value__2":{"__index__value__0":6,"__index__value__1":6,"__index__value__3":"Reserved","__index__value__15":0,"__index__value__16":0}}})";

class MeetListDlgTest : public ::testing::Test
{
protected:
    // The base URL is set last because ResetShellState clears it, and it is read only once the
    // server has started.
    void SetUp() override
    {
        EnsureDialogTestApplication();
        ResetShellState();
        m_server.Route("/amfphp/json.php/Meeting.GetMeetingGrid", HttpReply::Json(kGrid));
        ASSERT_TRUE(m_server.Start());
        theApp.m_strWebBaseUrl = QString::fromStdString(m_server.BaseUrl());
    }

    // Opens the list and waits for its first rows.
    void Open(CMeetListDlg& dialog)
    {
        AMFVariant login = AMFVariant::MakeObject();
        login["userid"] = "45";
        dialog.SetLoginUser(login);
        ASSERT_TRUE(dialog.Create(nullptr, false));
        dialog.show();
        // The rows arrive with the server's reply, so events must be processed before they can be
        // counted. ASSERT_TRUE returns from the enclosing function, which is why this helper
        // returns void.
        ASSERT_TRUE(WaitUntil([&] { return dialog.MeetingList()->rowCount() == 3; }));
    }

    static QString Cell(CMeetListDlg& dialog, int row, int column)
    {
        return dsGetDrawItemValueEx(dialog.MeetingList(), row, column, QStringLiteral("textdefault"));
    }

    // sendEvent delivers the key press before it returns, so callers can check the filtered rows
    // at once, without WaitUntil.
    void Search(CMeetListDlg& dialog, const QString& text)
    {
        auto* edit = dialog.GetControl<QLineEdit>(CMeetListDlg::IDC_SEARCH_TEXT);
        edit->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &enter);
    }

    TestHttpServer m_server;
};

TEST_F(MeetListDlgTest, ShowsEachRowWithNameNumberCountAndSendsTheQuery)
{
    CMeetListDlg dialog;
    Open(dialog);
    EXPECT_EQ(dialog.windowTitle(), g_MeetListDlg_Title);
    EXPECT_EQ(Cell(dialog, 0, 0), QStringLiteral("Demo meeting"));
    EXPECT_EQ(Cell(dialog, 0, 1), QStringLiteral("1203"));
    // The first row carries the counts 2 and 1, shown as their sum.
    EXPECT_EQ(Cell(dialog, 0, 2), QStringLiteral("3"));
    EXPECT_TRUE(dialog.GetDlgItem(CMeetListDlg::IDC_REFRESH)->isEnabled());
    const auto request = m_server.LastRequest("/amfphp/json.php/Meeting.GetMeetingGrid");
    ASSERT_TRUE(request);
    EXPECT_NE(request->body.find("PageItemCount"), std::string::npos);
    EXPECT_NE(request->body.find("UserID"), std::string::npos);
}

TEST_F(MeetListDlgTest, ALongMeetingNameShowsWhole)
{
    CMeetListDlg dialog;
    Open(dialog);
    CListCtrlEx* list = dialog.MeetingList();
    const QString name = Cell(dialog, 1, 0);
    ASSERT_EQ(name, QStringLiteral("Demo meeting of product type 1"));
    // The comparison is strict: a column exactly as wide as its text would leave no room for cell
    // margins.
    EXPECT_GT(list->columnWidth(0), list->fontMetrics().horizontalAdvance(name)) << "the name is cut";
    EXPECT_GT(list->columnWidth(1), list->fontMetrics().horizontalAdvance(Cell(dialog, 0, 1)));
    EXPECT_GE(list->columnWidth(3), 75) << "the join link keeps its room";
}

TEST_F(MeetListDlgTest, EnterSearchesNameOrNumberAndRefreshRestoresAll)
{
    CMeetListDlg dialog;
    Open(dialog);
    // "12" occurs only in the number 1203; the numbers 555 and 6 and all three names lack it, so
    // one row of three stays.
    Search(dialog, QStringLiteral("12"));
    ASSERT_EQ(dialog.MeetingList()->rowCount(), 1);
    EXPECT_EQ(Cell(dialog, 0, 0), QStringLiteral("Demo meeting"));
    // Enter must act as a search here and not close the dialog as a default button would.
    EXPECT_TRUE(dialog.isVisible());

    // Blanks only change nothing; neither does an empty search.
    Search(dialog, QStringLiteral("   "));
    EXPECT_EQ(dialog.MeetingList()->rowCount(), 1);

    dialog.GetControl<QPushButton>(CMeetListDlg::IDC_REFRESH)->click();
    EXPECT_TRUE(WaitUntil([&] { return dialog.MeetingList()->rowCount() == 3; }));
}

// QDialog rejects on Escape by default, so this holds only while the dialog handles the key
// itself.
TEST_F(MeetListDlgTest, EscapeLeavesTheListOpen)
{
    CMeetListDlg dialog;
    Open(dialog);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &escape);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(MeetListDlgTest, JoinLinkEndsWithTheMeetingAndASmallIdCancels)
{
    struct Case
    {
        int row;
        unsigned id;
        int result;
    };
    // Row 2 holds id 6, which ends the dialog with IDCANCEL, yet m_nMeetingID is still set to 6.
    // Callers therefore have to look at the result and not at the id alone. Each case closes its
    // dialog, so each needs a new one.
    for (const Case& c : {Case{1, 1002, IDOK}, Case{2, 6, IDCANCEL}}) {
        CMeetListDlg dialog;
        Open(dialog);
        // The message carries the row index in wParam. It is posted, not sent, so the dialog
        // closes only while WaitUntil processes events.
        PostMessage(&dialog, WM_LISTEX_DOWNFILE, static_cast<WPARAM>(c.row), 0);
        ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(dialog.m_nMeetingID, c.id);
        EXPECT_EQ(dialog.result(), c.result);
    }
}

TEST_F(MeetListDlgTest, DamagedRepliesShowOnlyRealRows)
{
    struct Case
    {
        const char* body;
        int rows;
    };
    // In turn: rows that are a number, a reply that is an array, rows under unknown keys, and a
    // text in place of the first row. In the last case the text is skipped and reading goes on to
    // the row with id 9, giving one row.
    for (const Case& c : {Case{R"({"rows":5})", 0}, Case{R"([1,2,3])", 0}, Case{R"({"rows":{"x":1,"y":2}})", 0},
                          Case{R"({"rows":{"__index__value__0":"text","__index__value__1":{"__index__value__0":9}}})", 1}}) {
        m_server.Route("/amfphp/json.php/Meeting.GetMeetingGrid", HttpReply::Json(c.body));
        CMeetListDlg dialog;
        ASSERT_TRUE(dialog.Create(nullptr, false));
        // An empty list looks the same before and after a reply, so the enabled refresh button
        // serves as the sign that the reply was handled.
        ASSERT_TRUE(WaitUntil([&] { return dialog.GetDlgItem(CMeetListDlg::IDC_REFRESH)->isEnabled(); }));
        EXPECT_EQ(dialog.MeetingList()->rowCount(), c.rows) << c.body;
    }
}

// Refresh must become enabled after an error too, or the user could not try again.
TEST_F(MeetListDlgTest, FailedRequestLeavesTheListAndEnablesRefresh)
{
    m_server.Route("/amfphp/json.php/Meeting.GetMeetingGrid", HttpReply::Text("down", 500));
    CMeetListDlg dialog;
    ASSERT_TRUE(dialog.Create(nullptr, false));
    ASSERT_TRUE(WaitUntil([&] { return dialog.GetDlgItem(CMeetListDlg::IDC_REFRESH)->isEnabled(); }));
    EXPECT_EQ(dialog.MeetingList()->rowCount(), 0);
}

} // namespace
