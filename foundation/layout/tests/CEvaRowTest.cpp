/*
 * Checks how one line of layout text is split into cells and how a CEva keeps such lines as rows.
 * A table of inputs and expected cells drives the splitting test; the other two cover reads
 * outside the range, copying and clearing.
 */
#include "CEva.h"
#include "CEvaRow.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* text;
    std::vector<std::string> cells;
};

// A final comma ends the last cell without opening another, so " 40,," gives "40" and one empty
// cell, not two. A quote inside a cell still shields commas: pre"q,r" stays one cell, keeping the
// inner quote and losing the closing one.
const SplitCase kSplitCases[] = {
    {" zzz,275,2,X,2,275,", {"zzz", "275", "2", "X", "2", "275"}},
    {" 40,,", {"40", ""}},
    {",a", {"", "a"}},
    {"a,,b", {"a", "", "b"}},
    {"  a \t,\t b  ", {"a", "b"}},
    {"\"x,y\",z", {"x,y", "z"}},
    {"\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
    {"pre\"q,r\" , s", {"pre\"q,r", "s"}},
    {"\"open,end", {"open,end"}},
    {"\"", {"\""}},
    {"\"abc", {"abc"}},
    {"abc\"", {"abc"}},
    {"", {}},
    {"   ", {}},
    {"EvaLayout, 4, 4, 2, 2", {"EvaLayout", "4", "4", "2", "2"}},
};

TEST(CEvaRowTest, SplitsCellsByTheLayoutTextRules)
{
    for (const SplitCase& c : kSplitCases) {
        CEvaRow row(c.text);
        EXPECT_EQ(row.Cells(), c.cells) << "text: [" << c.text << "]";
    }
}

TEST(CEvaRowTest, ReadsPastTheEndAsEmpty)
{
    CEvaRow row("a,b");
    EXPECT_EQ(row.GetCell(2), "");
    EXPECT_EQ(row.GetCell(-1), "");
    EXPECT_EQ(row.GetCell(1), "b");
}

TEST(CEvaTest, KeepsRowsInOrderAndClearsNameAndRows)
{
    CEva eva("units", "EvaLayout,1,2,3,4");
    EXPECT_EQ(eva.GetName(), "units");
    EXPECT_TRUE(eva.AddRow("zzz,X"));
    EXPECT_EQ(eva.GetRowCount(), 2);
    EXPECT_EQ(eva.GetCell(1, 1), "X");
    EXPECT_EQ(eva.GetCell(5, 0), "");
    EXPECT_EQ(eva.GetRow(9).GetCellCount(), 0);

    // Copied before Clear, so the count of 2 below shows that the copy keeps its own rows.
    CEva copy = eva;
    eva.Clear();
    EXPECT_EQ(eva.GetRowCount(), 0);
    EXPECT_EQ(eva.GetName(), "");
    EXPECT_EQ(copy.GetRowCount(), 2);

    CEva noFirstRow("n", "");
    EXPECT_EQ(noFirstRow.GetRowCount(), 0);
}

} // namespace
