// The document rows' rules without a list: what a record becomes, the
// whiteboard's pages, and which row opens after a delete.

#include "DocumentRows.h"

#include <gtest/gtest.h>

namespace {

// Checks the row rules on plain records, with no dialog or list widget. This helper builds a full
// record whose page is deliberately 7, so a test can see that adding it sets the page to 1. The
// tests then add, mark, remove or convert rows and compare the rows, and where it matters the
// record that was passed in, with the expected values. Each case starts from its own empty
// DocumentRows, so no case depends on the one before.
AMFVariant Document(AMFVariant id, const char* type, int pages, bool select = false, int docType = 2)
{
    AMFVariant document = AMFVariant::MakeObject();
    document["m_FileID"] = id;
    document["m_DocName"] = "report";
    document["m_DocType"] = docType;
    document["m_FileType"] = type;
    document["m_PageCount"] = pages;
    document["m_NewFileName"] = "abc123";
    document["m_curPageNum"] = 7;
    document["m_FileSelect"] = select;
    return document;
}

// For a refused record the last two fields are never compared; their zeros are only fillers.
struct AddCase {
    const char* name;
    AMFVariant id;
    const char* type;
    bool added;
    int fileId;
    int docType;
};

TEST(DocumentRowsTest, AddReadsTheRecordAndRefusesIdsThatAreNotNumbers)
{
    const AddCase cases[] = {
        {"mp4 becomes a video", AMFVariant(5), "mp4", true, 5, 4},
        {"flv becomes a video", AMFVariant(6), "flv", true, 6, 4},
        {".mp4 keeps its type: the test is exact", AMFVariant(7), ".mp4", true, 7, 2},
        {"pdf keeps its type", AMFVariant(8), "pdf", true, 8, 2},
        {"id as text", AMFVariant("12"), "pdf", true, 12, 2},
        {"id as words would read as the whiteboard", AMFVariant("abc"), "pdf", false, 0, 0},
        {"id with trailing words", AMFVariant("3x"), "pdf", false, 0, 0},
        {"no id", AMFVariant(), "pdf", false, 0, 0},
        {"fractional id", AMFVariant(2.5), "pdf", false, 0, 0},
        {"negative id", AMFVariant(-4), "pdf", false, 0, 0},
    };
    for (const AddCase& c : cases) {
        DocumentRows rows;
        AMFVariant document = Document(c.id, c.type, 3);
        // Add takes the record by reference and changes it, so the document has to be a named
        // variable, and the checks below read it again afterwards.
        EXPECT_EQ(rows.Add(document, 1), c.added) << c.name;
        if (!c.added) {
            // A refused record must leave no row behind, not even one with id 0, which would pass
            // for the whiteboard.
            EXPECT_EQ(rows.Count(), 0) << c.name;
            continue;
        }
        ASSERT_EQ(rows.Count(), 1) << c.name;
        const CListItemData& row = *rows.Row(0);
        EXPECT_EQ(row.kind, CListItemData::kDocumentRow) << c.name;
        EXPECT_EQ(row.fileId, c.fileId) << c.name;
        EXPECT_EQ(row.docType, c.docType) << c.name;
        EXPECT_EQ(document["m_DocType"].AsInt(), c.docType) << c.name << ": written back into the record";
        EXPECT_EQ(document["m_curPageNum"].AsInt(), 1) << c.name << ": page 1 whatever it said";
        EXPECT_EQ(row.currentPage, 1) << c.name;
        EXPECT_EQ(row.pageCount, 3) << c.name;
        EXPECT_EQ(row.controlStatus, 1) << c.name;
        EXPECT_EQ(row.documentName, QStringLiteral("report")) << c.name;
    }
}

TEST(DocumentRowsTest, ASelectedDocumentBecomesTheOnlyCurrentRow)
{
    DocumentRows rows;
    AMFVariant first = Document(1, "pdf", 2, true);
    AMFVariant second = Document(2, "pdf", 2, true);
    rows.Add(first, 0);
    rows.Add(second, 0);
    // Both records ask to be selected; adding the second has to clear the flag of the first.
    EXPECT_FALSE(rows.Row(0)->current);
    EXPECT_TRUE(rows.Row(1)->current);
    EXPECT_EQ(rows.Current(), 1);
}

TEST(DocumentRowsTest, WhiteboardPages)
{
    struct Case {
        const char* name;
        int existingPages;  // 0: no whiteboard row
        bool otherDocument;
        int count;
        int rows;
        int pages;          // of the whiteboard row; -1 none
        int currentPage;
    };
    // The count only ever grows the whiteboard: 3 on an empty list makes one row with 3 pages and
    // shows page 3, while 1 on a whiteboard with 2 pages removes nothing. The huge count ends at
    // 1000 pages, so a bad number cannot keep the loop going.
    const Case cases[] = {
        {"empty list grows to three, showing the last", 0, false, 3, 1, 3, 3},
        {"a smaller count changes nothing", 2, false, 1, 1, 2, 1},
        {"a list without a whiteboard is left alone", 0, true, 3, 1, -1, 0},
        {"a damaged count stops at the bound", 0, false, 1 << 30, 1, 1000, 1000},
    };
    for (const Case& c : cases) {
        DocumentRows rows;
        if (c.otherDocument) {
            AMFVariant document = Document(9, "pdf", 2);
            rows.Add(document, 0);
        }
        // The first call makes the whiteboard with one page and each further call adds one, so two
        // calls give two pages in a single row.
        for (int page = 0; page < c.existingPages; ++page)
            rows.NewWhiteboardPage(QStringLiteral("Whiteboard"), 0);
        // Adding pages leaves the last one current. Moving back to page 1 lets the "changes
        // nothing" case show that the current page is kept as well as the count.
        if (c.existingPages)
            rows.Row(0)->currentPage = 1;
        rows.SetWhiteboardPageCount(c.count, QStringLiteral("Whiteboard"), 0);
        EXPECT_EQ(rows.Count(), c.rows) << c.name;
        const int index = rows.Find(DocumentRows::kWhiteboardFileID);
        if (c.pages < 0) {
            EXPECT_EQ(index, -1) << c.name;
            continue;
        }
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(rows.Row(index)->pageCount, c.pages) << c.name;
        EXPECT_EQ(rows.Row(index)->currentPage, c.currentPage) << c.name;
    }
}

TEST(DocumentRowsTest, AMeetingWithoutAWhiteboardListsNoWhiteboardRow)
{
    // Each way the list makes the whiteboard's row, after the meeting's
    // features took the whiteboard away: its row would open nothing.
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*make)(DocumentRows&);
    } ways[] = {
        {"a new page", [](DocumentRows& rows) { EXPECT_EQ(rows.NewWhiteboardPage(QStringLiteral("Whiteboard"), 1).Type(), VT_Null); }},
        {"the server's page count", [](DocumentRows& rows) { rows.SetWhiteboardPageCount(3, QStringLiteral("Whiteboard"), 1); }},
        {"a record with its id", [](DocumentRows& rows) {
             AMFVariant board = DocumentRows::WhiteboardDocument(QStringLiteral("Whiteboard"));
             EXPECT_FALSE(rows.Add(board, 1));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        DocumentRows rows;
        // Makes the whiteboard first, so that DropWhiteboard has an existing row to remove as well
        // as later ones to prevent.
        rows.NewWhiteboardPage(QStringLiteral("Whiteboard"), 1);
        AMFVariant pdf = Document(9, "pdf", 2);
        ASSERT_TRUE(rows.Add(pdf, 1));
        rows.DropWhiteboard();
        EXPECT_EQ(rows.Find(DocumentRows::kWhiteboardFileID), -1) << "the row made before stays";
        // Tries to bring the whiteboard back after the drop. The refusal must hold for a record
        // with id 0 passed to Add as well as for the two whiteboard calls.
        way.make(rows);
        EXPECT_EQ(rows.Find(DocumentRows::kWhiteboardFileID), -1);
        ASSERT_EQ(rows.Count(), 1) << "the documents stay";
        EXPECT_EQ(rows.Row(0)->fileId, 9);
    }
}

TEST(DocumentRowsTest, TheWhiteboardDocumentAndANewPageRecord)
{
    DocumentRows rows;
    const AMFVariant made = rows.NewWhiteboardPage(QStringLiteral("Whiteboard"), 1);
    EXPECT_EQ(made["m_FileID"].AsInt(), 0);
    EXPECT_EQ(made["m_DocType"].AsInt(), 1);
    EXPECT_EQ(made["m_FileType"].AsString(), ".baiban");
    EXPECT_EQ(made["m_DocName"].AsString(), "Whiteboard");
    EXPECT_EQ(made["m_PageCount"].AsInt(), 1);
    EXPECT_TRUE(rows.Row(0)->current);

    // Selecting this document clears the whiteboard's current flag, so the next page has to set it
    // again.
    AMFVariant other = Document(4, "pdf", 2, true);
    rows.Add(other, 1);
    const AMFVariant next = rows.NewWhiteboardPage(QStringLiteral("Whiteboard"), 1);
    EXPECT_EQ(next["m_PageCount"].AsInt(), 2);
    EXPECT_EQ(next["m_curPageNum"].AsInt(), 2);
    // The returned record describes the document only; whether its row is selected is not part of
    // it.
    EXPECT_FALSE(next.HasKey("m_FileSelect"));
    // Unlike MarkCurrent, adding a page sets the whiteboard's flag without clearing the others, so
    // two rows are current here and Current gives the first, row 0.
    EXPECT_TRUE(rows.Row(0)->current && rows.Row(1)->current) << "the other flag stays until the next marking";
}

TEST(DocumentRowsTest, RemoveTellsWhichRowOpensInstead)
{
    struct Case {
        const char* name;
        int rows;
        int current;  // -1 none
        int removed;
        int reopen;
    };
    // Removing row 2 of three leaves indexes 0 and 1, so 1 is opened. Removing row 1 moves the old
    // row 2 down to 1, so the answer is again 1, but for the row that followed.
    const Case cases[] = {
        {"current last row: the one before", 3, 2, 2, 1},
        {"current middle row: the one now in its place", 3, 1, 1, 1},
        {"a row that is not current: none", 3, 2, 1, -1},
        {"the only row: none", 1, 0, 0, -1},
        {"past the end: none", 2, 0, 5, -1},
    };
    for (const Case& c : cases) {
        DocumentRows rows;
        for (int i = 0; i < c.rows; ++i) {
            // Ids start at 1 because 0 belongs to the whiteboard. With only one index equal to
            // c.current, at most one row is added as current.
            AMFVariant document = Document(i + 1, "pdf", 1, i == c.current);
            rows.Add(document, 1);
        }
        EXPECT_EQ(rows.Remove(c.removed), c.reopen) << c.name;
    }
}

TEST(DocumentRowsTest, TheRecordOfARowRoundTrips)
{
    DocumentRows rows;
    AMFVariant document = Document(3, ".pptx", 12, true, 3);
    rows.Add(document, 1);
    // Moves the page from the 1 that Add set to 5, so the record that comes back must carry the
    // row's present page and not the 7 it was built with.
    rows.MarkCurrent(3, 5);
    const AMFVariant out = DocumentRows::DocumentToAmf(*rows.Row(0));
    EXPECT_EQ(out["m_FileID"].AsInt(), 3);
    EXPECT_EQ(out["m_PageCount"].AsInt(), 12);
    EXPECT_EQ(out["m_NewFileName"].AsString(), "abc123");
    // Type 3 survives because ".pptx" is neither "mp4" nor "flv", the two that Add turns into type
    // 4.
    EXPECT_EQ(out["m_DocType"].AsInt(), 3);
    EXPECT_EQ(out["m_FileType"].AsString(), ".pptx");
    EXPECT_EQ(out["m_curPageNum"].AsInt(), 5);
    EXPECT_EQ(out["m_DocName"].AsString(), "report");
}

} // namespace
