/*
 * Checks the order of the user-list rows, the model that keeps it and the name search. Short
 * tables of rows are turned into records and fed to a model, and the names, ids and counts read
 * back are compared with the expected ones. The comparison itself is tried on every pair and
 * triple of one fixed set of records. Sorted inserts, removals and moves are checked step by step
 * against a second model that gets the same changes but is sorted in full each time.
 */
#include "CListItemData.h"
#include "UserRowModel.h"
#include "UserRowOrder.h"
#include "UserSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The tables fill this by position and stop at the last value that matters; the rest stay 0. So
// {"floor?", 2, 0, 0, 0, 2} is user 2 with floor 2. The int fields share one type, so swapping two
// of them would still compile and quietly change the meaning of every table.
struct Row
{
    const char* name;
    uint32_t id;
    int role = 0;
    int control = 0;
    int operate = 0;
    int floor = 0;
    int camera = 0;
};

// The floor value goes into audioStatus, and the name is decoded from UTF-8. The caller owns the
// new record and hands it on to a model or a list.
std::unique_ptr<CListItemData> Record(const Row& row)
{
    auto record = std::make_unique<CListItemData>();
    record->kind = CListItemData::kParticipantRow;
    record->name = QString::fromUtf8(row.name);
    record->userId = row.id;
    record->userType = row.role;
    record->controlStatus = row.control;
    record->operateStatus = row.operate;
    record->audioStatus = row.floor;
    record->cameraIndex = row.camera;
    return record;
}

// Appends the rows in table order, sorts once and reads the names back by position, so the result
// shows the order alone.
std::vector<QString> SortedNames(const std::vector<Row>& rows, bool multiStream)
{
    UserRowModel model;
    for (const Row& row : rows)
        model.Append(Record(row));
    model.Sort(multiStream);
    std::vector<QString> names;
    for (int i = 0; i < model.Count(); ++i)
        names.push_back(model.At(i)->name);
    return names;
}

std::vector<QString> Names(std::initializer_list<const char*> names)
{
    std::vector<QString> out;
    for (const char* name : names)
        out.push_back(QString::fromUtf8(name));
    return out;
}

TEST(UserRowOrderTest, ChairmanRightsThenRequestsThenAttendeesByNameThenAudit)
{
    struct Case
    {
        const char* what;
        std::vector<Row> rows;
        bool multiStream;
        std::vector<QString> expected;
    };
    // Role 1 is a chairman and 2 an audit participant; a status of 1 is a right held and 2 one
    // asked for. Ids and input order are mixed on purpose with respect to the expected result:
    // with several cameras Zed (id 2) precedes Amy (id 5) although the names say otherwise, and
    // cam A (camera 1) precedes cam B (camera 2) although it was appended later.
    const Case cases[] = {
        {"attendees by name without regard to case",
         {{"carl", 1}, {"Anna", 2}, {"bob", 3}}, false, Names({"Anna", "bob", "carl"})},
        {"chairman before everybody",
         {{"Al", 1}, {"Zed", 2, 1}, {"Bo", 3, 0, 1}}, false, Names({"Zed", "Bo", "Al"})},
        {"control, operate, floor holders, then their requests",
         {{"a", 1}, {"floor?", 2, 0, 0, 0, 2}, {"floor", 3, 0, 0, 0, 1}, {"operate?", 4, 0, 0, 2},
          {"control", 5, 0, 1}, {"operate", 6, 0, 0, 1}, {"control?", 7, 0, 2}},
         false, Names({"control", "operate", "floor", "control?", "operate?", "floor?", "a"})},
        {"attendees before audit participants, each by name",
         {{"Zoe audit", 1, 2}, {"Yan", 2}, {"Abe audit", 3, 2}, {"Xu", 4}}, false,
         Names({"Xu", "Yan", "Abe audit", "Zoe audit"})},
        {"same name: by meeting user id",
         {{"ann", 9}, {"Ann", 4}}, false, Names({"Ann", "ann"})},
        {"several cameras: by id, camera rows after their owner",
         {{"Zed", 2}, {"cam B", 2, 0, 0, 0, 0, 2}, {"Amy", 5}, {"cam A", 2, 0, 0, 0, 0, 1}, {"cam Amy", 5, 0, 0, 0, 0, 1}},
         true, Names({"Zed", "cam A", "cam B", "Amy", "cam Amy"})},
        {"several cameras: the chairman's rows still first",
         {{"Al", 1}, {"Al cam", 1, 0, 0, 0, 0, 1}, {"Chair", 9, 1}, {"Chair cam", 9, 1, 0, 0, 0, 1}},
         true, Names({"Chair", "Chair cam", "Al", "Al cam"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortedNames(c.rows, c.multiStream), c.expected) << c.what;
}

// A standard sort needs a strict weak order; with several cameras the order
// once answered "a first" for both orders of two attendees.
TEST(UserRowOrderTest, IsATotalOrderInBothModes)
{
    std::vector<std::unique_ptr<CListItemData>> records;
    // Some rows differ in one key only: Ann and ann have equal names apart from case, so the id
    // must decide, and the two rows named cam belong to different owners.
    const std::vector<Row> rows = {
        {"Ann", 1},       {"ann", 2},       {"Bob", 3, 2},    {"Chair", 4, 1},  {"cam", 4, 1, 0, 0, 0, 1},
        {"Dan", 5, 0, 1}, {"Eve", 6, 0, 2}, {"Fay", 7, 0, 0, 0, 1}, {"cam", 1, 0, 0, 0, 0, 1},
        {"Gus", 8, 3},    {"Hal", 9, 2, 0, 1},
    };
    for (const Row& row : rows)
        records.push_back(Record(row));
    // A missing record takes part as well, so the comparison must accept null on either side and
    // give it one fixed place among the rows.
    records.push_back(nullptr);
    for (const bool multiStream : {false, true}) {
        for (const auto& a : records) {
            EXPECT_EQ(CompareUserRows(a.get(), a.get(), multiStream), 0);
            for (const auto& b : records) {
                // This compares pointers, so it skips only the record itself, which was already
                // compared above.
                if (a == b)
                    continue;
                const int ab = CompareUserRows(a.get(), b.get(), multiStream);
                EXPECT_NE(ab, 0) << "distinct rows never tie";
                // The two answers must be exact negatives, not just of opposite sign: 2 one way
                // and -1 the other would fail.
                EXPECT_EQ(ab, -CompareUserRows(b.get(), a.get(), multiStream)) << "antisymmetric";
                for (const auto& c : records) {
                    if (UserRowLess(a.get(), b.get(), multiStream) && UserRowLess(b.get(), c.get(), multiStream))
                        EXPECT_TRUE(UserRowLess(a.get(), c.get(), multiStream)) << "transitive";
                }
            }
        }
    }
}

TEST(UserRowModelTest, RemovesAParticipantsRowsUpToItsCameraCount)
{
    struct Case
    {
        const char* what;
        int most;
        int removed;
    };
    // Ann's main row and two camera rows, then Bob.
    const Case cases[] = {{"all three", 3, 3}, {"bounded", 2, 2}, {"not past the owner's rows", 9, 3}};
    // With a limit of 2, Ann and cam1 go and cam2 and Bob stay. With a limit of 9 the removal
    // still ends after 3 rows, because the fourth has another user id.
    for (const Case& c : cases) {
        UserRowModel model;
        model.Append(Record({"Ann", 1}));
        model.Append(Record({"cam1", 1, 0, 0, 0, 0, 1}));
        model.Append(Record({"cam2", 1, 0, 0, 0, 0, 2}));
        model.Append(Record({"Bob", 2}));
        EXPECT_EQ(model.RemoveUserRowsFrom(model.FindMainRow(1), 1, c.most), c.removed) << c.what;
        EXPECT_EQ(model.Count(), 4 - c.removed) << c.what;
        EXPECT_EQ(model.At(model.Count() - 1)->name, QStringLiteral("Bob")) << c.what;
    }
    // On an empty model a negative start and a start past the end both remove nothing, and reading
    // row 0 gives null.
    UserRowModel model;
    EXPECT_EQ(model.RemoveUserRowsFrom(-1, 1, 1), 0);
    EXPECT_EQ(model.RemoveUserRowsFrom(0, 1, 1), 0);
    EXPECT_EQ(model.At(0), nullptr);
}

// Joins go to their place by a binary search and a changed participant's
// rows move alone; a table of joins, leaves and changes must leave the rows
// exactly where appending and sorting them all would.
TEST(UserRowModelTest, SortedInsertsRemovalsAndMovesKeepTheOrderOfAFullSort)
{
    enum class Op { Join, Leave, Change };
    struct Step
    {
        Op op;
        Row row;  // Join: the new row; Leave: its id; Change: the id's new statuses (main row)
    };
    struct Case
    {
        const char* what;
        bool multiStream;
        std::vector<Step> steps;
    };
    // In the second table d gains control and moves to the front (d, a, b, c), b's floor request
    // puts it second (d, b, a, c), and d without control falls back to the end (b, a, c, d). Each
    // id has a single main row in these tables, so an id is enough to tell the rows apart.
    const Case cases[] = {
        {"joins by name, a chairman, an audit participant and a leaver", false,
         {{Op::Join, {"carl", 1}}, {Op::Join, {"Anna", 2}}, {Op::Join, {"bob", 3}}, {Op::Join, {"Zed", 4, 1}},
          {Op::Join, {"Abe audit", 5, 2}}, {Op::Leave, {"", 3}}, {Op::Join, {"anna", 6}}, {Op::Join, {"Bea", 7}},
          {Op::Leave, {"", 4}}, {Op::Join, {"Ann", 8}}}},
        {"statuses move a participant up and back", false,
         {{Op::Join, {"a", 1}}, {Op::Join, {"b", 2}}, {Op::Join, {"c", 3}}, {Op::Join, {"d", 4}},
          {Op::Change, {"d", 4, 0, 1}}, {Op::Change, {"b", 2, 0, 0, 0, 2}}, {Op::Change, {"d", 4}},
          {Op::Join, {"aa", 5, 0, 0, 1}}, {Op::Change, {"b", 2}}, {Op::Leave, {"", 1}}, {Op::Change, {"c", 3, 0, 2}}}},
        {"several cameras: by id", true,
         {{Op::Join, {"Zed", 9}}, {Op::Join, {"Amy", 5}}, {Op::Join, {"Bo", 7, 0, 0, 0, 1}}, {Op::Join, {"Cy", 6}},
          {Op::Change, {"Cy", 6, 1}}, {Op::Leave, {"", 5}}, {Op::Join, {"Amy", 2}}}},
    };
    for (const Case& c : cases) {
        UserRowModel sorted;
        UserRowModel reference;
        for (const Step& step : c.steps) {
            switch (step.op) {
            case Op::Join:
                sorted.InsertSorted(Record(step.row), c.multiStream);
                reference.Append(Record(step.row));
                break;
            case Op::Leave:
                // The limit of 1 is enough because no step adds camera rows. The row is looked up
                // separately in each model, since its index may differ until the reference is
                // sorted.
                sorted.RemoveUserRowsFrom(sorted.FindMainRow(step.row.id), step.row.id, 1);
                reference.RemoveUserRowsFrom(reference.FindMainRow(step.row.id), step.row.id, 1);
                break;
            case Op::Change:
                // The whole record is overwritten, not just the statuses, so a Change step must
                // repeat the name, and any status it leaves out returns to 0.
                for (UserRowModel* model : {&sorted, &reference}) {
                    CListItemData* data = model->At(model->FindMainRow(step.row.id));
                    // A missing row ends the test here, before the pointer is written through.
                    ASSERT_NE(data, nullptr) << c.what;
                    *data = *Record(step.row);
                }
                // The write above went through a pointer into the model and moved nothing, so the
                // row sits at its old place until this call. The reference gets its full sort
                // below instead.
                sorted.Reorder(step.row.id, c.multiStream);
                break;
            }
            reference.Sort(c.multiStream);
            // Ends the test on a mismatch, because the loop below reads both models at the same
            // index.
            ASSERT_EQ(sorted.Count(), reference.Count()) << c.what;
            for (int row = 0; row < sorted.Count(); ++row)
                EXPECT_EQ(sorted.At(row)->userId, reference.At(row)->userId) << c.what << ", row " << row;
            EXPECT_TRUE(sorted.IsOrdered(c.multiStream)) << c.what;
        }
    }
}

// Rows appended or inserted by position are not known to be in order: the
// next sorted insert sorts them first, so the new row still lands right.
TEST(UserRowModelTest, ASortedInsertAfterAppendsSortsFirst)
{
    UserRowModel model;
    model.Append(Record({"carl", 1}));
    model.Append(Record({"Anna", 2}));
    EXPECT_FALSE(model.IsOrdered(false));
    // The appended rows become Anna, carl first, and bob then lands between them, which is the
    // returned index 1.
    EXPECT_EQ(model.InsertSorted(Record({"bob", 3}), false), 1);
    EXPECT_EQ(model.At(0)->name, QStringLiteral("Anna"));
    EXPECT_EQ(model.At(2)->name, QStringLiteral("carl"));
    // In name order the ids are 2, 3, 1, so the same rows are out of order for the mode with
    // several cameras.
    EXPECT_FALSE(model.IsOrdered(true)) << "ordered by name, not by id";
    // A null record is refused with -1 in place of an index.
    EXPECT_EQ(model.InsertSorted(nullptr, false), -1);
    EXPECT_FALSE(model.Reorder(2, false)) << "nothing changed, nothing moves";
}

TEST(UserSearchTest, MatchesAnywhereWithoutRegardToCase)
{
    struct Case
    {
        const char* text;
        const char* name;
        bool matches;
    };
    // The name must contain the whole search text, not the reverse, so "anna" does not find Ann.
    // An empty text matches.
    const Case cases[] = {
        {"AN", "Dan", true},   {"AN", "anna", true}, {"AN", "Bob", false}, {"", "Bob", true},
        {"anna", "Ann", false}, {"李", "李雷", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserSearch(QString::fromUtf8(c.text)).Matches(QString::fromUtf8(c.name)), c.matches)
            << c.text << " in " << c.name;
}

} // namespace
