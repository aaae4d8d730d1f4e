// The document list on real widgets offscreen: clicks on a row's open and
// delete images (only for the holder of the data control), the reselection
// after a delete, and the whiteboard row after a language switch.

#include "CDocListDlg.h"
#include "CMyListCtrl.h"
#include "LanguageTexts.h"
#include "MessageBox.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives a real list dialog with mouse clicks and direct calls, then compares what it raised with
// what each case expects. The fixture connects a Recorder to the dialog's three signals and swaps
// the message box handler, so questions are answered from m_answer and counted instead of waiting
// for a user. Most tests fill the list through ThreeRows, act on a row by index, and read the
// recorded selections, deletions and names in the order they came. The handler and the language
// texts are global state, so the handler has to be put back after each test.
struct Selected {
    int fileId;
    int page;
    bool publish;
};

// What the list raised, in order.
struct Recorder : CSignalReceiver {
    std::vector<Selected> selected;
    std::vector<std::pair<int, int>> deleted;
    std::vector<QString> names;

    void OnSelected(AMFVariant document, bool publish)
    {
        selected.push_back({document["m_FileID"].AsInt(), document["m_curPageNum"].AsInt(), publish});
    }
    void OnDeleted(int fileId, int pages) { deleted.push_back({fileId, pages}); }
    void OnName(QString name) { names.push_back(name); }

    void Listen(CDocListDlg& dialog)
    {
        dialog.m_sigDocumentSelected.Connect(this, &Recorder::OnSelected);
        dialog.m_sigDocumentDeleted.Connect(this, &Recorder::OnDeleted);
        dialog.m_sigDocumentName.Connect(this, &Recorder::OnName);
    }
};

class CDocListDlgTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "doclist";
            static char* argv[] = {name, nullptr};
            // QApplication keeps references to argc and argv, so both are static and outlive this
            // function. The application is never deleted and serves the whole process; the check
            // above leaves one that already exists in place.
            new QApplication(argc, argv);
        }
    }

    void SetUp() override
    {
        // Set before any row is made, so the language test starts from a known name and can tell a
        // rename from a leftover.
        g_MRC_WhiteBoard = QStringLiteral("Whiteboard");
        // The lambda captures this fixture, so it must not stay installed after the test; the
        // handler it replaces is kept for TearDown.
        m_previous = SetMessageBoxHandler([this](QWidget*, const QString& text, const QString&, unsigned) {
            ++m_questions;
            m_texts.push_back(text);
            return m_answer;
        });
        m_dialog.Create(nullptr, false);
        m_dialog.resize(240, 300);
        m_dialog.show();
        // Connected before any row exists, so a signal raised while the rows are being added would
        // be recorded and upset the counts the tests check.
        m_recorder.Listen(m_dialog);
    }

    void TearDown() override { SetMessageBoxHandler(m_previous); }

    // The whiteboard and two uploaded documents, the last one current.
    void ThreeRows(int controlStatus)
    {
        m_dialog.SetControlStatus(controlStatus);
        m_dialog.NewWhiteboardPage();
        for (int id : {11, 12}) {
            AMFVariant document = AMFVariant::MakeObject();
            document["m_FileID"] = id;
            document["m_DocName"] = "slides";
            document["m_FileType"] = "pdf";
            document["m_PageCount"] = 4;
            // Only 12 is selected: row 0 is the whiteboard, row 1 is 11 and row 2 is 12, the
            // current one. Adding a selected document raises no selection signal, which is why
            // tests expect exactly one entry after a single click.
            document["m_FileSelect"] = id == 12;
            m_dialog.AddDocument(document);
        }
    }

    void Click(int row, bool openImage)
    {
        CMyListCtrl* list = m_dialog.List();
        QRect image;
        if (openImage)
            list->GetOpenButtonRect(list->RowRect(row), image);
        else
            list->GetDeleteButtonRect(list->RowRect(row), image);
        // An item view takes its mouse events on the viewport, so the click is sent there and not
        // to the list widget itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, image.center());
    }

    MessageBoxHandler m_previous;
    int m_answer = IDYES;
    int m_questions = 0;
    std::vector<QString> m_texts;
    CDocListDlg m_dialog;
    Recorder m_recorder;
    // These three are shorthands bound to the recorder's own vectors, so they have to be declared
    // after m_recorder.
    std::vector<Selected>& m_selected = m_recorder.selected;
    std::vector<std::pair<int, int>>& m_deleted = m_recorder.deleted;
    std::vector<QString>& m_names = m_recorder.names;
};

TEST_F(CDocListDlgTest, TheOpenImageOpensTheRowAndPublishes)
{
    ThreeRows(1);
    Click(1, true);
    ASSERT_EQ(m_selected.size(), 1u);
    EXPECT_EQ(m_selected[0].fileId, 11);
    EXPECT_EQ(m_selected[0].page, 1);
    EXPECT_TRUE(m_selected[0].publish);
    EXPECT_EQ(m_dialog.CurrentDocument()["m_FileID"].AsInt(), 11);
}

TEST_F(CDocListDlgTest, DeletingTheCurrentLastRowReopensTheOneBefore)
{
    ThreeRows(1);
    Click(2, false);
    EXPECT_EQ(m_questions, 1);
    ASSERT_EQ(m_deleted.size(), 1u);
    // The id goes out with the page count, here the 4 pages that ThreeRows gave document 12.
    EXPECT_EQ(m_deleted[0], std::make_pair(12, 4));
    EXPECT_EQ(m_dialog.List()->rowCount(), 2);
    ASSERT_EQ(m_selected.size(), 1u);
    // With row 2 gone its index is past the end, so the new last row, 1, is opened: document 11.
    EXPECT_EQ(m_selected[0].fileId, 11);
    EXPECT_TRUE(m_selected[0].publish) << "the reopened row goes out to the others";
}

TEST_F(CDocListDlgTest, DeleteNeedsYesAndNeverTakesRowZero)
{
    struct Case {
        const char* name;
        bool whiteboardFirst;
        int row;
        int answer;
        int questions;
        size_t deleted;
    };
    // In the second case the upload itself sits in row 0 and the answer would be yes, so only the
    // row index can be what prevents the question.
    const Case cases[] = {
        {"No keeps the row", true, 1, IDNO, 1, 0},
        {"row 0 has no delete even as an upload", false, 0, IDYES, 0, 0},
        {"a row that is not current: deleted, nothing reopened", true, 1, IDYES, 1, 1},
    };
    for (const Case& c : cases) {
        CDocListDlg dialog;
        dialog.Create(nullptr, false);
        dialog.resize(240, 300);
        dialog.SetControlStatus(1);
        if (c.whiteboardFirst)
            dialog.NewWhiteboardPage();
        AMFVariant document = AMFVariant::MakeObject();
        document["m_FileID"] = 11;
        document["m_FileType"] = "pdf";
        dialog.AddDocument(document);
        // The counter and the answer belong to the fixture and are shared by all cases, while the
        // dialog and the recorder are new for each.
        m_questions = 0;
        m_answer = c.answer;
        Recorder recorder;
        recorder.Listen(dialog);
        QRect image;
        dialog.List()->GetDeleteButtonRect(dialog.List()->RowRect(c.row), image);
        // Calls the row handler directly with the point a click on the delete image would have, so
        // this dialog need not be shown. The uploaded document has no m_FileSelect and is not
        // current, hence no selection after its delete.
        dialog.ClickRow(c.row, image.center());
        EXPECT_EQ(m_questions, c.questions) << c.name;
        EXPECT_EQ(recorder.deleted.size(), c.deleted) << c.name;
        EXPECT_TRUE(recorder.selected.empty()) << c.name;
    }
}

TEST_F(CDocListDlgTest, WithoutTheControlClicksDoNothingAndADoubleClickSaysWhatItNeeds)
{
    g_strDocNeedsControl = QStringLiteral("Opening a document needs the control right.");
    // Any status but 1 would do for a list without control; 2 shows that the test is not simply
    // for nonzero.
    ThreeRows(2);
    Click(1, true);
    Click(2, false);
    EXPECT_TRUE(m_selected.empty());
    EXPECT_EQ(m_questions, 0);
    m_dialog.DoubleClickRow(1);
    EXPECT_TRUE(m_selected.empty());
    EXPECT_EQ(m_texts, std::vector<QString>{g_strDocNeedsControl}) << "the double click said nothing";
    m_dialog.DoubleClickRow(7);
    EXPECT_EQ(m_texts.size(), 1u) << "a double click beside the rows says nothing";

    m_dialog.SetControlStatus(1);
    // The status is stored in each row, so a change has to reach the rows that already exist, not
    // just later ones.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(m_dialog.List()->GetItemData(row)->controlStatus, 1) << "row " << row << " shows its images";
    m_dialog.DoubleClickRow(0);
    ASSERT_FALSE(m_selected.empty());
    EXPECT_EQ(m_selected.back().fileId, 0);
    EXPECT_TRUE(m_selected.back().publish);
}

TEST_F(CDocListDlgTest, FollowingOthersNeverPublishes)
{
    ThreeRows(1);
    m_dialog.ShowPage(11, 3, false);
    m_dialog.ShowPage(12, 2, true);
    m_dialog.ShowPage(99, 1, false);
    // Of the calls before this one only the first raises a selection: the second marks silently
    // and the third names an id that is not in the list. This call raises the second entry,
    // document 12 at page 2.
    m_dialog.ReselectCurrent();
    ASSERT_EQ(m_selected.size(), 2u);
    EXPECT_EQ(m_selected[0].fileId, 11);
    EXPECT_EQ(m_selected[0].page, 3);
    EXPECT_EQ(m_selected[1].fileId, 12) << "the silent mark still moved the current row";
    EXPECT_EQ(m_selected[1].page, 2);
    EXPECT_FALSE(m_selected[0].publish || m_selected[1].publish);
    // Document 12 is the current row, so a delete by click would have reopened a neighbour here.
    m_dialog.RemoveDocument(12);
    EXPECT_EQ(m_dialog.List()->rowCount(), 2);
    EXPECT_EQ(m_selected.size(), 2u) << "a removal reported by others reselects nothing";
}

TEST_F(CDocListDlgTest, ALanguageSwitchRenamesTheWhiteboardRow)
{
    ThreeRows(1);
    g_MRC_WhiteBoard = QStringLiteral("白板");
    m_dialog.ApplyLanguage();
    EXPECT_EQ(m_dialog.List()->item(0, 0)->text(), QStringLiteral("白板"));
    EXPECT_TRUE(m_names.empty()) << "the whiteboard is not the shown document";

    // Makes the whiteboard current without raising a selection, so the next language switch has to
    // announce the new name as well as rename the row.
    m_dialog.ShowPage(0, 1, true);
    g_MRC_WhiteBoard = QStringLiteral("Whiteboard");
    m_dialog.ApplyLanguage();
    ASSERT_EQ(m_names.size(), 1u);
    EXPECT_EQ(m_names[0], QStringLiteral("Whiteboard"));
    EXPECT_EQ(m_dialog.DocumentNames().front(), QStringLiteral("Whiteboard"));
}

} // namespace
