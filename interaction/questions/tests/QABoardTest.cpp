// The questions page's rules without a window: the store and its serials,
// who sees which question, flag arithmetic, filters, the menu's states and
// what each command sends.

#include "IQAOutbox.h"
#include "LanguageTexts.h"
#include "QABoard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every message the board sends, as one line each.
class RecordingOutbox : public IQAOutbox
{
public:
    // Calls are kept in the order they were made, so a comparison checks the sequence as well as
    // the content. Changes of role can send a list request, so tests that set one up clear this
    // before the part they check.
    std::vector<std::string> sent;
    void RequestQuestionList() override { sent.push_back("GetMeetingQANew"); }
    // Only the question's flag and the answer's text are recorded, which lets a test see the flag
    // the question carried when the answer went out.
    void SaveAnswer(const AMFVariant& q, const AMFVariant& a) override
    {
        sent.push_back("SaveA " + q["flag"].AsString() + " " + a["message"].AsString());
    }
    void SetQuestionFlag(int id, const std::string& flag) override
    {
        sent.push_back("SetQAFlag " + std::to_string(id) + " " + flag);
    }
    void ClearAllQuestions() override { sent.push_back("clearAllQA"); }
    void ClearQuestion(int id) override { sent.push_back("clearQAByID " + std::to_string(id)); }
    void PublishQuestion(const AMFVariant& q) override
    {
        sent.push_back("PublishProblem " + q["id"].AsString() + " " + (q["m_isPublished"].AsBool() ? "1" : "0"));
    }
    void PushQuestion(const AMFVariant& q) override { sent.push_back("GetQuestInfo " + q["flag"].AsString()); }
    void AssignAnswerer(uint32_t user, int id) override
    {
        sent.push_back("AssignUser " + std::to_string(user) + " " + std::to_string(id));
    }
    void SendVoiceResponse(int id, const std::string& flag) override
    {
        sent.push_back("VoiceResponse " + std::to_string(id) + " " + flag);
    }
    void SendClearQuestions(uint32_t id) override { sent.push_back("ClearQA " + std::to_string(id)); }
};

// The default asker 7 is neither of the local users set below (1 and 42), so a question belongs to
// someone else unless the test passes another asker. question_id is 0 here, while Answer puts its
// question's id there; a list reply mixes both kinds in one array.
AMFVariant Question(int id, const std::string& flag, uint32_t asker = 7, const std::string& text = "why?")
{
    AMFVariant q = AMFVariant::MakeObject();
    q["id"] = id;
    q["question_id"] = 0;
    q["buddy_id"] = asker;
    q["name"] = "Bea";
    q["message"] = text;
    q["flag"] = flag;
    return q;
}

// The id depends on the question alone, so two answers to question 6 both carry 106.
// EntryStacksAnswersAndPlainHeaderTurnsAnswered expects both to be kept, so the store must not
// treat an equal answer id as a duplicate.
AMFVariant Answer(int questionId, const std::string& text = "because")
{
    AMFVariant a = AMFVariant::MakeObject();
    a["id"] = 100 + questionId;
    a["question_id"] = questionId;
    a["buddy_id"] = 1u;
    a["name"] = "Test";
    a["message"] = text;
    a["flag"] = "21";
    return a;
}

// A list reply: ids as decimal text, as the web service sends them.
AMFVariant Listed(AMFVariant message)
{
    // Works on its own copy of the message. Only the two ids become text; buddy_id stays a number,
    // so the board has to read both forms.
    message["id"] = message["id"].AsString();
    message["question_id"] = message["question_id"].AsString();
    return message;
}

// Keeps the order on the board, so comparing with a list checks the order as well as who is there.
std::vector<uint32_t> ShownIds(const QABoard& board)
{
    std::vector<uint32_t> ids;
    for (const QAViewItem& item : board.Shown())
        ids.push_back(item.id);
    return ids;
}

class QABoardTest : public ::testing::Test
{
protected:
    // The labels are globals that the board builds its header lines and menu texts from. Fixed
    // values here let the tests compare whole lines such as "1 . unsent".
    void SetUp() override
    {
        g_QA_label_Send = QStringLiteral("sent");
        g_QA_label_NoSend = QStringLiteral("unsent");
        g_QA_label_VoiceQA = QStringLiteral("voice");
        g_AQ_Label_NoAnswer = QStringLiteral("not answered");
        g_AQ_Label_Answered = QStringLiteral("answered");
        g_CM_label_dispatch = QStringLiteral("publish");
        g_CM_label_nodispatch = QStringLiteral("unpublish");
    }
    RecordingOutbox outbox;
};

// Serials count arrivals and have nothing to do with the ids: 30 takes 1, 10 takes 2, the repeated
// 30 takes none, so the next is 3.
TEST_F(QABoardTest, StoreGivesSerialsInArrivalAndRestartsOnClearAndListLoad)
{
    QABoard board(&outbox, 1);
    board.AddQuestion(Question(30, "22"));
    board.AddQuestion(Question(10, "22"));
    board.AddQuestion(Question(30, "22")); // again: not shown twice, no serial taken
    EXPECT_EQ(ShownIds(board), (std::vector<uint32_t>{30, 10}));
    EXPECT_EQ(board.Shown()[1].lines[0], QStringLiteral("2 . unsent"));
    EXPECT_EQ(board.NextSerial(), 3);

    board.AddAnswer(Answer(99)); // unknown question: neither stored nor shown
    EXPECT_EQ(board.Store().count(99), 0u);
    // Two lines are the header and the question's text; each stored answer adds one more.
    EXPECT_EQ(board.Shown()[0].LineCount(), 2);

    // Id 0 means all questions, which is also what ClearAll sends to the others as "ClearQA 0". A
    // real id removes that question alone.
    board.ClearQA(0);
    EXPECT_TRUE(board.Shown().empty());
    EXPECT_EQ(board.NextSerial(), 1);

    // Gives the load something to replace. After it the answer to 5 finds no question, although
    // the question was on the board a moment before.
    board.AddQuestion(Question(5, "21"));
    AMFVariant list = AMFVariant::MakeArray();
    list.PushToArray(Listed(Question(8, "21")));
    list.PushToArray(Listed(Answer(8)));
    list.PushToArray(Listed(Answer(5))); // its question is gone with the load
    EXPECT_TRUE(board.LoadQAList(list));
    EXPECT_FALSE(board.LoadQAList(list)); // the first load only asks for a layout
    // Two loads of the same list leave one entry with serial 1, so a load replaces what was there
    // and numbers from the start instead of appending.
    ASSERT_EQ(ShownIds(board), (std::vector<uint32_t>{8}));
    EXPECT_EQ(board.Shown()[0].serial, 1);
    EXPECT_EQ(board.Shown()[0].lines[2], QStringLiteral("<Test> : because"));
}

// The second digit of the flag decides: "22" is not pushed, "21" is. Control status 1 counts as
// holding control; status 2 gives no more than a guest sees.
TEST_F(QABoardTest, ListLoadShowsUnpushedOnlyToChairmanAndControlHolder)
{
    struct Case
    {
        const char* who;
        bool chairman;
        int controlStatus;
        std::vector<uint32_t> shown;
    };
    const Case cases[] = {
        {"guest", false, 0, {2}},
        {"chairman", true, 0, {1, 2}},
        {"control holder", false, 1, {1, 2}},
        {"speaker without control", false, 2, {2}},
    };
    for (const Case& c : cases) {
        QABoard board(&outbox, 1);
        // The roles have to be set before the load, because a question the user may not see is
        // left out of the store and not merely hidden.
        board.SetChairmanMode(c.chairman);
        board.OnControlStatusChanged(c.controlStatus);
        AMFVariant list = AMFVariant::MakeArray();
        list.PushToArray(Listed(Question(1, "22")));
        list.PushToArray(Listed(Answer(1)));
        list.PushToArray(Listed(Question(2, "21")));
        list.PushToArray(Listed(Answer(2)));
        board.LoadQAList(list);
        EXPECT_EQ(ShownIds(board), c.shown) << c.who;
        // The store has one entry for each question, with the answers inside it. For the guest
        // question 1 is skipped, and its answer, next in the list, must not create an entry: the
        // size is 1.
        EXPECT_EQ(board.Store().size(), c.shown.size()) << c.who << ": answers of skipped questions dropped";
    }
}

TEST_F(QABoardTest, LosingChairOrControlRemovesUnpushedUnlessTheOtherHolds)
{
    QABoard board(&outbox, 1);
    board.SetChairmanMode(true);
    board.OnControlStatusChanged(1);
    board.AddQuestion(Question(1, "22"));
    board.AddQuestion(Question(2, "21"));
    // Either role is enough to keep unpushed questions, so they go only when the second one is
    // lost as well.
    board.SetChairmanMode(false); // still holds control
    EXPECT_EQ(ShownIds(board), (std::vector<uint32_t>{1, 2}));
    board.OnControlStatusChanged(0);
    EXPECT_EQ(ShownIds(board), (std::vector<uint32_t>{2}));
    // Gone from the store too, so no later filter can bring the question back.
    EXPECT_EQ(board.Store().count(1), 0u);
    // Nothing here answers these requests, so the removal above is the board's own work and does
    // not wait for a new list.
    EXPECT_EQ(outbox.sent, (std::vector<std::string>{"GetMeetingQANew", "GetMeetingQANew"}));
}

// The first digit is 1 for a voice question and 2 for others; the second is 1 once pushed and 2
// before. Pushing sets the second digit and keeps the first, so "12" gives "11", and a pushed flag
// stays as it is. Text that is no flag becomes "21", pushed without voice.
TEST_F(QABoardTest, FlagArithmetic)
{
    struct Case
    {
        std::string flag;
        std::string pushed;
    };
    const Case cases[] = {{"22", "21"}, {"21", "21"}, {"12", "11"}, {"11", "11"}, {"x", "21"}};
    for (const Case& c : cases)
        EXPECT_EQ(QABoard::PushedFlag(c.flag), c.pushed) << c.flag;
}

TEST_F(QABoardTest, PushEchoKeepsTheVoiceMark)
{
    QABoard board(&outbox, 1);
    board.SetChairmanMode(true);
    board.AddQuestion(Question(4, "12"));
    // The echo says pushed but knows nothing of the voice mark. Merging keeps the stored first
    // digit and takes the pushed state, so "12" and "21" give "11"; plain overwriting would lose
    // the question from the voice filter.
    board.AddQuestion(Question(4, "21")); // the echo of the chairman's push
    EXPECT_EQ(board.Store().at(4)["Question"]["flag"].AsString(), "11");
    EXPECT_EQ(board.Shown()[0].lines[0], QStringLiteral("1 . sent | voice"));
    board.ApplyFilter(QABoard::IDC_FILTER_VOICE);
    EXPECT_EQ(ShownIds(board), (std::vector<uint32_t>{4}));
}

// AddReceivedQuestion applies the role check and returns whether the board gained something to
// show. For the guest "22" gives false and "21" gives true; the other two get true for both.
TEST_F(QABoardTest, RelayedQuestionsNotPushedReachOnlyChairmanAndControlHolder)
{
    struct Case
    {
        const char* who;
        bool chairman;
        int controlStatus;
        std::vector<uint32_t> shown;
    };
    const Case cases[] = {{"guest", false, 0, {2}}, {"chairman", true, 0, {1, 2}}, {"control holder", false, 1, {1, 2}}};
    for (const Case& c : cases) {
        QABoard board(&outbox, 1);
        board.SetChairmanMode(c.chairman);
        board.OnControlStatusChanged(c.controlStatus);
        // The answer tells the data area whether there is something new to see.
        EXPECT_EQ(board.AddReceivedQuestion(Question(1, "22")), c.shown.size() == 2) << c.who;
        EXPECT_TRUE(board.AddReceivedQuestion(Question(2, "21"))) << c.who;
        EXPECT_EQ(ShownIds(board), c.shown) << c.who;
    }
    // The asker's own copy relayed back unpushed does not mark it pushed.
    QABoard asker(&outbox, 1);
    // AddQuestion makes no role check: the asker has neither chair nor control and still sees the
    // unpushed question.
    EXPECT_TRUE(asker.AddQuestion(Question(3, "22")));
    EXPECT_FALSE(asker.AddReceivedQuestion(Question(3, "22"))) << "a copy shows nothing new";
    EXPECT_EQ(asker.Store().at(3)["Question"]["flag"].AsString(), "22");
    EXPECT_FALSE(asker.Shown()[0].pushed);
}

// Walks one question through the commands in the order a chairman might use them, with its flag
// going from "22" over "12" to "11".
TEST_F(QABoardTest, CommandsSendAndMarkAsTheMenuOffers)
{
    QABoard board(&outbox, 1);
    board.SetLocalUser(1, "Test");
    board.SetMeetingId("1002");
    board.SetChairmanMode(true);
    board.SetQARights(true, true);
    board.AddQuestion(Question(3, "22"));
    outbox.sent.clear();

    // PrepareMenu also selects the question. OnCommand, AssignAnswerer, SelectedPrompt and Reply
    // take no question id and work on the one chosen here.
    ASSERT_TRUE(board.PrepareMenu(3));
    EXPECT_TRUE(board.OnCommand(QABoard::ID_QA_VOICE));
    EXPECT_EQ(board.Shown()[0].lines[0], QStringLiteral("1 . unsent | voice"));
    board.PrepareMenu(3);
    EXPECT_FALSE(board.FindMenuItem(QABoard::ID_QA_VOICE)->enabled);
    EXPECT_FALSE(board.OnCommand(QABoard::ID_QA_VOICE)) << "a grey item does nothing";
    // The voice mark made the flag "12", so the push sends "11" and not "21".
    EXPECT_TRUE(board.OnCommand(QABoard::ID_QA_PUSH));
    EXPECT_TRUE(board.OnCommand(QABoard::ID_QA_PUBLISH));
    board.PrepareMenu(3);
    EXPECT_EQ(board.FindMenuItem(QABoard::ID_QA_PUBLISH)->text, QStringLiteral("unpublish"));
    EXPECT_TRUE(board.FindMenuItem(QABoard::ID_QA_PUSH)->checked);
    EXPECT_TRUE(board.AssignAnswerer(9));
    // Assigning replaces buddy_id but leaves the name, which is why the prompt below still shows
    // Bea.
    EXPECT_EQ(board.Store().at(3)["Question"]["buddy_id"].AsString(), "9");
    EXPECT_EQ(board.SelectedPrompt(), QStringLiteral("<Bea> : why?"));
    EXPECT_FALSE(board.Reply(QString())) << "an empty answer sends nothing";
    EXPECT_TRUE(board.Reply(QStringLiteral("yes")));
    EXPECT_TRUE(board.OnCommand(QABoard::ID_QA_DELETE));
    EXPECT_TRUE(board.Shown().empty());
    // Voice, push and delete send two messages each; publish, assign and reply send one, which
    // makes nine. The refused voice command and the empty answer leave no trace.
    EXPECT_EQ(outbox.sent, (std::vector<std::string>{
                               "VoiceResponse 3 12", "SetQAFlag 3 12", "GetQuestInfo 11", "SetQAFlag 3 11",
                               "PublishProblem 3 1", "AssignUser 9 3", "SaveA 11 yes", "clearQAByID 3", "ClearQA 3"}));
}

TEST_F(QABoardTest, WithoutRightsTheMenuIsGreyAndCommandsDoNothing)
{
    QABoard board(&outbox, 1);
    board.AddQuestion(Question(3, "21"));
    outbox.sent.clear();
    board.PrepareMenu(3);
    // FindMenuItem's result is used without a check, so a command added to this list must be on
    // the menu of product type 1.
    for (int command : {QABoard::ID_QA_REPLY, QABoard::ID_QA_PUBLISH, QABoard::ID_QA_ASSIGN, QABoard::ID_QA_VOICE}) {
        EXPECT_FALSE(board.FindMenuItem(command)->enabled) << command;
        // The grey state is not enough by itself: OnCommand can be called directly and has to
        // refuse too.
        EXPECT_FALSE(board.OnCommand(command)) << command;
    }
    // These three do not pass through OnCommand, so each needs its own check of the rights.
    EXPECT_FALSE(board.Reply(QStringLiteral("no")));
    EXPECT_FALSE(board.AssignAnswerer(5));
    EXPECT_FALSE(board.ClearAll());
    EXPECT_TRUE(outbox.sent.empty());
}

TEST_F(QABoardTest, MenuItemsByProductTypeAndChairmanMode)
{
    using B = QABoard;
    struct Case
    {
        int productType;
        // The calls to SetChairmanMode in order, not a state. An empty list means it was never
        // called, and in product type 1 that gives the full menu, while a call with false takes
        // push and delete away.
        std::vector<bool> chairmanModes;
        std::vector<int> items;
    };
    const Case cases[] = {
        {1, {}, {B::ID_QA_REPLY, B::ID_QA_PUBLISH, B::ID_QA_PUSH, B::ID_QA_ASSIGN, B::ID_QA_VOICE, B::ID_QA_DELETE}},
        {1, {false}, {B::ID_QA_REPLY, B::ID_QA_PUBLISH, B::ID_QA_ASSIGN, B::ID_QA_VOICE}},
        {1, {false, true, true}, {B::ID_QA_REPLY, B::ID_QA_PUBLISH, B::ID_QA_PUSH, B::ID_QA_ASSIGN, B::ID_QA_VOICE, B::ID_QA_DELETE}},
        {0, {false, true, true}, {B::ID_QA_REPLY, B::ID_QA_DELETE}},
        {0, {false}, {B::ID_QA_REPLY}},
        {2, {false, true}, {B::ID_QA_REPLY, B::ID_QA_PUBLISH, B::ID_QA_PUSH, B::ID_QA_ASSIGN, B::ID_QA_VOICE, B::ID_QA_DELETE}},
    };
    for (const Case& c : cases) {
        QABoard board(&outbox, c.productType);
        // The repeated true in {false, true, true} checks that push and delete come back once and
        // not twice.
        for (bool on : c.chairmanModes)
            board.SetChairmanMode(on);
        board.AddQuestion(Question(1, "21"));
        board.PrepareMenu(1);
        std::vector<int> items;
        for (const B::MenuItem& item : board.Menu())
            items.push_back(item.command);
        EXPECT_EQ(items, c.items) << "product type " << c.productType << ", " << c.chairmanModes.size() << " modes";
    }
}

// SetQARights is not called here: in product type 0 the chair or control alone enables the reply.
TEST_F(QABoardTest, ReplyInPlainProductOnlyForChairmanOrControlHolder)
{
    struct Case
    {
        bool chairman;
        int controlStatus;
        bool enabled;
    };
    for (const Case c : {Case{false, 0, false}, Case{true, 0, true}, Case{false, 1, true}}) {
        QABoard board(&outbox, 0);
        board.SetChairmanMode(c.chairman);
        board.OnControlStatusChanged(c.controlStatus);
        board.AddQuestion(Question(1, "21"));
        board.PrepareMenu(1);
        EXPECT_EQ(board.FindMenuItem(QABoard::ID_QA_REPLY)->enabled, c.enabled);
    }
}

// In product type 0 the header tells whether there is an answer, so the first one changes it. In
// product type 1 it shows the pushed state, which an answer does not touch.
TEST_F(QABoardTest, EntryStacksAnswersAndPlainHeaderTurnsAnswered)
{
    struct Case
    {
        int productType;
        QString headerBefore;
        QString headerAfter;
    };
    const Case cases[] = {
        {0, QStringLiteral("1 . not answered"), QStringLiteral("1 . answered")},
        {1, QStringLiteral("1 . sent"), QStringLiteral("1 . sent")},
    };
    for (const Case& c : cases) {
        QABoard board(&outbox, c.productType);
        board.AddQuestion(Question(6, "21"));
        EXPECT_EQ(board.Shown()[0].lines[0], c.headerBefore);
        board.AddAnswer(Answer(6, "one"));
        // A question that comes again with its answer: stored once, the answer added.
        board.AddQuestion(Question(6, "21"));
        board.AddAnswer(Answer(6, "two"));
        const QAViewItem& item = board.Shown()[0];
        EXPECT_EQ(item.lines, (std::vector<QString>{c.headerAfter, QStringLiteral("<Bea> : why?"),
                                                    QStringLiteral("<Test> : one"), QStringLiteral("<Test> : two")}));
        // An answer publishes the question in the store for both product types, but the entry
        // shows it as published only in type 1.
        EXPECT_EQ(item.published, c.productType == 1);
        EXPECT_TRUE(board.Store().at(6)["Question"]["m_isPublished"].AsBool());
        EXPECT_EQ(board.Store().at(6)["Answer"].MapSize(), 2u);
    }
}

// Question 1 gets an answer, 2 is a voice question, 3 is the local user's own, and 4 becomes his
// by assignment.
TEST_F(QABoardTest, FiltersShowTheirQuestionsWithStoredSerials)
{
    QABoard board(&outbox, 1);
    board.SetLocalUser(42, "Cid");
    board.SetChairmanMode(true);
    board.AddQuestion(Question(1, "22", 7));
    board.AddQuestion(Question(2, "12", 7));
    board.AddQuestion(Question(3, "21", 42));
    board.AddQuestion(Question(4, "21", 7));
    board.AddAnswer(Answer(1));
    board.OnAssignUser(AMFVariant::MakeObject()); // no chatid: nothing
    AMFVariant assign = AMFVariant::MakeObject();
    assign["userID"] = 42u;
    assign["chatid"] = 4;
    board.OnAssignUser(assign); // buddy_id becomes the text "42"
    // Question 1 was already published by its answer, so with 3 published here the filter for
    // unpublished ones leaves 2 and 4.
    board.SetPublished(3, true);
    struct Case
    {
        int filter;
        std::vector<uint32_t> shown;
    };
    // The filter for the user's own questions has to match 42 as a number in question 3 and as
    // text in question 4. The filter for all must stay last, since the checks after the loop read
    // the board it leaves.
    const Case cases[] = {
        {QABoard::IDC_FILTER_NOANSWER, {2, 3, 4}}, {QABoard::IDC_FILTER_NOPUBLISHED, {2, 4}},
        {QABoard::IDC_FILTER_MINE, {3, 4}},        {QABoard::IDC_FILTER_VOICE, {2}},
        {QABoard::IDC_FILTER_ALL, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        board.ApplyFilter(c.filter);
        EXPECT_EQ(ShownIds(board), c.shown) << c.filter;
    }
    // Filtering builds the entries anew from the store: question 4 keeps serial 4, and question 1
    // has its answer line back after filters that hid it.
    EXPECT_EQ(board.Shown()[3].serial, 4);
    EXPECT_EQ(board.Shown()[0].LineCount(), 3);
}

TEST_F(QABoardTest, ReceivedVoiceMarksOnceAndClearAllNeedsAnEntry)
{
    QABoard board(&outbox, 1);
    EXPECT_FALSE(board.ClearAll());
    board.SetChairmanMode(true);
    EXPECT_FALSE(board.ClearAll()) << "nothing shown";
    board.AddQuestion(Question(1, "21"));
    AMFVariant voice = AMFVariant::MakeObject();
    voice["id"] = 1;
    voice["flag"] = "11";
    // "21" becomes "11" and the header gains the voice label. The same message again must not add
    // the label a second time.
    board.OnVoiceResponse(voice);
    board.OnVoiceResponse(voice);
    EXPECT_EQ(board.Shown()[0].lines[0], QStringLiteral("1 . sent | voice"));
    outbox.sent.clear();
    EXPECT_TRUE(board.ClearAll());
    // The first message clears the stored list, the second tells the others. The board empties
    // itself at once, without waiting for either to come back.
    EXPECT_EQ(outbox.sent, (std::vector<std::string>{"clearAllQA", "ClearQA 0"}));
    EXPECT_EQ(board.NextSerial(), 1);
}

// Product type 1 uses all seven widths, type 0 only the first four. The cells of the last row must
// match the columns: QAStaticWnd and seven dashes fill the eight from 40 to 100, and in type 0
// four dashes fill the five from 40 to 70.
TEST_F(QABoardTest, LayoutRowsPerProductType)
{
    const int widths[7] = {40, 50, 60, 70, 80, 90, 100};
    EXPECT_EQ(QABoard::LayoutRows(1, widths),
              (std::vector<std::string>{"EvaLayout, 4, 4, 4, 4", "zzz,40,50,X,60,70,80,90,100",
                                        "25,AskBtn,ClearAllBtn,,AllQst,NoAnswer,NoPublish,MyQst,VoiceQst",
                                        "X,QAStaticWnd,-,-,-,-,-,-,-"}));
    EXPECT_EQ(QABoard::LayoutRows(0, widths),
              (std::vector<std::string>{"EvaLayout, 4, 4, 4, 4", "zzz,40,50,X,60,70",
                                        "25,AskBtn,ClearAllBtn,,AllQst,NoAnswer", "X,QAStaticWnd,-,-,-,-"}));
}

} // namespace
