// The questions page and the question dialog offscreen: the dialog's two
// layouts, and the page's buttons and menu commands from the click to what
// is sent and drawn.

#include "CAnswerQuestDlg.h"
#include "CQAWnd.h"
#include "CQuestionDlg.h"
#include "IQAOutbox.h"
#include "LanguageTexts.h"
#include "MenuTemplate.h"
#include "SkinKit.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Records each outgoing call as one line of text, so that a test can compare everything sent, and
// its order, with a single vector. The fixture below supplies a dialog runner that fills in and
// closes a dialog by itself, which lets a click or menu command run through to its end. The tests
// then look at the recorded lines, the emitted signal, or the entries and controls. Each test has
// its own recorder, while the application object and the label texts are shared by the suite.
class Outbox : public IQAOutbox
{
public:
    std::vector<std::string> sent;
    void RequestQuestionList() override { sent.push_back("GetMeetingQANew"); }
    void SaveAnswer(const AMFVariant& q, const AMFVariant& a) override
    {
        // Question 11 answered with "Yes." becomes "SaveA 11 Yes.".
        sent.push_back("SaveA " + q["id"].AsString() + " " + a["message"].AsString());
    }
    void SetQuestionFlag(int id, const std::string& flag) override
    {
        sent.push_back("SetQAFlag " + std::to_string(id) + " " + flag);
    }
    void ClearAllQuestions() override { sent.push_back("clearAllQA"); }
    void ClearQuestion(int id) override { sent.push_back("clearQAByID " + std::to_string(id)); }
    void PublishQuestion(const AMFVariant&) override { sent.push_back("PublishProblem"); }
    // Keeps the flag instead of the id, which shows that the question already carries its new flag
    // when it goes out: one added with "22" is recorded as "GetQuestInfo 21".
    void PushQuestion(const AMFVariant& q) override { sent.push_back("GetQuestInfo " + q["flag"].AsString()); }
    void AssignAnswerer(uint32_t user, int id) override
    {
        // The user comes before the question: "AssignUser 9 12" gives question 12 to user 9.
        sent.push_back("AssignUser " + std::to_string(user) + " " + std::to_string(id));
    }
    void SendVoiceResponse(int id, const std::string& flag) override
    {
        sent.push_back("VoiceResponse " + std::to_string(id) + " " + flag);
    }
    // Id 0 is what Clear all sends, so "ClearQA 0" means every question and "ClearQA 12" just that
    // one.
    void SendClearQuestions(uint32_t id) override { sent.push_back("ClearQA " + std::to_string(id)); }
};

// Name and text are the same for each question, so tests tell entries apart by id. The asker is
// user 7, who differs from the local user 1 set in the menu test.
AMFVariant Question(int id, const std::string& flag)
{
    AMFVariant q = AMFVariant::MakeObject();
    q["id"] = id;
    q["question_id"] = 0;
    q["buddy_id"] = 7u;
    q["name"] = "Bea";
    q["message"] = "Is the room booked?";
    q["flag"] = flag;
    return q;
}

class QuestionPageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Qt allows one application object per process, so an existing one is reused.
        if (!QApplication::instance()) {
            // QApplication keeps a reference to argc and uses argv for its whole life, so these
            // must outlive this function.
            static int argc = 1;
            static char name[] = "questions";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        // The dialog test compares its two labels with these texts, so they must be set before a
        // dialog is created.
        g_strQuestionBoxLabel = QStringLiteral("Question:");
        g_strAnswerBoxLabel = QStringLiteral("Your answer:");
    }
    // A runner that types text into the dialog and presses OK (or Cancel).
    static CAnswerQuestDlg::DialogRunner Typing(QString text, bool ok, std::vector<QString>* prompts = nullptr)
    {
        // The lambda copies the pointer, not the vector, so prompts must outlive the runner. It
        // gets one entry per dialog run, an empty one for ask mode.
        return [=](CQuestionDlg& dialog) {
            dialog.Create(nullptr, false);
            if (prompts)
                prompts->push_back(dialog.IsAnswerMode() ? dialog.QuestionBox()->toPlainText() : QString());
            dialog.InputBox()->setPlainText(text);
            // Clicking the real button runs the dialog's own handling. The value returned next
            // follows the ok argument and not the dialog's result, so pass text that is not blank
            // when ok is true.
            GetControl(dialog, ok ? CQuestionDlg::IDC_OK : CQuestionDlg::IDC_CANCEL)->click();
            return ok ? IDOK : IDCANCEL;
        };
    }
    static QPushButton* GetControl(CDialogBase& dialog, int id) { return dialog.GetControl<QPushButton>(id); }
    Outbox outbox;
};

TEST_F(QuestionPageTest, QuestionDialogShowsTheQuestionOnlyInAnswerMode)
{
    for (bool answer : {false, true}) {
        CQuestionDlg dialog;
        // The question is handed over in both modes, so the checks below also show that ask mode
        // keeps it hidden.
        dialog.SetMode(answer, QStringLiteral("<Bea> : Is the room booked?"));
        dialog.resize(480, 360);
        dialog.Create(nullptr, false);
        dialog.show();
        EXPECT_EQ(dialog.QuestionBox()->isVisible(), answer);
        EXPECT_EQ(dialog.windowTitle(), answer ? g_CM_label_answer : g_CM_label_ask);
        EXPECT_EQ(dialog.LayoutRows(answer).size(), answer ? 7u : 4u);
        auto* questionLabel = dialog.GetDlgItem(CQuestionDlg::IDC_QUESTION_LABEL);
        auto* inputLabel = dialog.GetDlgItem(CQuestionDlg::IDC_INPUT_LABEL);
        EXPECT_EQ(questionLabel->isVisible(), answer);
        EXPECT_EQ(inputLabel->isVisible(), answer);
        if (answer) {
            EXPECT_TRUE(dialog.QuestionBox()->isReadOnly());
            EXPECT_EQ(dialog.QuestionBox()->toPlainText(), QStringLiteral("<Bea> : Is the room booked?"));
            // This and the checks after it fix the order from top to bottom: question label,
            // question box, input label, input box.
            EXPECT_LT(dialog.QuestionBox()->geometry().bottom(), dialog.InputBox()->geometry().top());
            // Each box under its label.
            EXPECT_LE(questionLabel->geometry().bottom(), dialog.QuestionBox()->geometry().top());
            EXPECT_GE(inputLabel->geometry().top(), dialog.QuestionBox()->geometry().bottom());
            EXPECT_LE(inputLabel->geometry().bottom(), dialog.InputBox()->geometry().top());
            EXPECT_EQ(static_cast<QLabel*>(questionLabel)->text(), QStringLiteral("Question:"));
            EXPECT_EQ(static_cast<QLabel*>(inputLabel)->text(), QStringLiteral("Your answer:"));
        }
        // Outside the condition because OK must lie below the input box in both modes.
        EXPECT_LT(dialog.InputBox()->geometry().bottom(), GetControl(dialog, CQuestionDlg::IDC_OK)->geometry().top());
        dialog.InputBox()->setPlainText(QStringLiteral("Ja, für drei Stunden"));
        GetControl(dialog, CQuestionDlg::IDC_OK)->click();
        EXPECT_EQ(dialog.m_strResult, QStringLiteral("Ja, für drei Stunden"));
    }
}

TEST_F(QuestionPageTest, NothingTypedKeepsOkGreyAndTheDialogOpen)
{
    CQuestionDlg dialog;
    dialog.SetMode(true, QStringLiteral("<Bea> : Is the room booked?"));
    dialog.resize(480, 360);
    dialog.Create(nullptr, false);
    dialog.show();
    QPushButton* ok = GetControl(dialog, CQuestionDlg::IDC_OK);
    EXPECT_FALSE(ok->isEnabled()) << "an empty answer could be confirmed";
    QTest::keyClicks(dialog.InputBox(), QStringLiteral("  "));
    EXPECT_FALSE(ok->isEnabled()) << "blanks are no answer";
    // Called directly, this does not depend on the grey button, so it tests that the dialog itself
    // refuses blank text.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "an empty answer closed the dialog";
    EXPECT_NE(dialog.result(), IDOK);
    QTest::keyClicks(dialog.InputBox(), QStringLiteral("Yes"));
    EXPECT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), IDOK);
    // The box still holds the two blanks typed earlier in front of "Yes"; trimming leaves open
    // whether the dialog strips them.
    EXPECT_EQ(dialog.m_strResult.trimmed(), QStringLiteral("Yes"));
}

TEST_F(QuestionPageTest, AskEmitsTheTypedTextAndCancelNothing)
{
    CAnswerQuestDlg page(&outbox, 1);
    page.Create(nullptr, false);
    std::vector<std::string> asked;
    struct Receiver : CSignalReceiver
    {
        std::vector<std::string>* asked;
        void OnAsk(std::string text) { asked->push_back(std::move(text)); }
    } receiver;
    receiver.asked = &asked;
    page.m_sigAskQuestion.Connect(&receiver, &Receiver::OnAsk);
    page.SetDialogRunner(Typing(QStringLiteral("Wann?"), true));
    GetControl(page, CAnswerQuestDlg::IDC_ASK)->click();
    // Text is typed before Cancel too, so the check below shows that it is dropped and not merely
    // missing.
    page.SetDialogRunner(Typing(QStringLiteral("never"), false));
    GetControl(page, CAnswerQuestDlg::IDC_ASK)->click();
    // Comparing the whole vector proves both halves: one emission for OK, none for Cancel.
    EXPECT_EQ(asked, (std::vector<std::string>{"Wann?"}));
}

TEST_F(QuestionPageTest, MenuCommandsSendAndRedrawTheEntry)
{
    CAnswerQuestDlg page(&outbox, 1);
    page.resize(500, 400);
    page.Create(nullptr, false);
    page.SetMeetingId("1002");
    page.SetLocalUser(1, "Test");
    page.SetChairmanMode(true);
    page.SetQARights(true, true);
    // Chairman mode alone enables the button; no question has been added yet.
    EXPECT_TRUE(GetControl(page, CAnswerQuestDlg::IDC_CLEAR_ALL)->isEnabled());
    page.AddQuestion(Question(11, "22"));
    page.AddQuestion(Question(12, "22"));
    ASSERT_EQ(page.EntryCount(), 2u);
    // Drops whatever the setup sent, so the final comparison starts at the first menu command.
    outbox.sent.clear();

    std::vector<QString> prompts;
    page.SetDialogRunner(Typing(QStringLiteral("Yes."), true, &prompts));
    ASSERT_TRUE(page.PrepareMenu(11));
    // Pushing changes the second character of the flag and keeps the voice mark: "22" becomes
    // "21".
    page.OnMenuCommand(QABoard::ID_QA_PUSH);
    EXPECT_EQ(page.Entry(11)->GetItemText(0), QStringLiteral("1 . ") + g_QA_label_Send);
    // Menu states are chosen when the menu is prepared, so it must be prepared again to see that a
    // pushed question cannot be pushed twice.
    page.PrepareMenu(11);
    EXPECT_FALSE(FindMenuCommand(page.ContextMenu(), QABoard::ID_QA_PUSH)->isEnabled());
    EXPECT_FALSE(FindMenuCommand(page.ContextMenu(), QABoard::ID_QA_ASSIGN)->isEnabled()) << "no picker: grey";
    page.OnMenuCommand(QABoard::ID_QA_REPLY);
    // The reply runs the dialog through the runner, which noted the prompt built from the asker's
    // name and the question.
    EXPECT_EQ(prompts, (std::vector<QString>{QStringLiteral("<Bea> : Is the room booked?")}));
    page.SetUserPicker([] { return 9u; });
    page.PrepareMenu(12);
    page.OnMenuCommand(QABoard::ID_QA_ASSIGN);
    // Still acts on question 12, the one the menu was last prepared for. One delete makes two
    // records, "clearQAByID 12" and "ClearQA 12".
    page.OnMenuCommand(QABoard::ID_QA_DELETE);
    EXPECT_EQ(page.EntryCount(), 1u);
    EXPECT_EQ(page.Entry(12), nullptr);

    // The answer shows when the "SaveA" reply comes back.
    AMFVariant answer = AMFVariant::MakeObject();
    answer["id"] = 40;
    answer["question_id"] = 11;
    answer["name"] = "Test";
    answer["message"] = "Yes.";
    // Question 11 is already shown, so the entry count stays at one and the answer is added to its
    // entry.
    page.AddQuestionAndAnswer(Question(11, "21"), answer);
    EXPECT_EQ(page.Entry(11)->GetItemText(2), QStringLiteral("<Test> : Yes."));

    GetControl(page, QABoard::IDC_FILTER_NOANSWER)->click();
    // Question 12 is deleted and 11 now has an answer, so nothing passes this filter.
    EXPECT_EQ(page.EntryCount(), 0u);
    // The filter hid the entry without losing it. It must be back before the next step, as
    // clearing needs at least one shown question.
    GetControl(page, QABoard::IDC_FILTER_ALL)->click();
    EXPECT_EQ(page.EntryCount(), 1u);
    GetControl(page, CAnswerQuestDlg::IDC_CLEAR_ALL)->click();
    EXPECT_EQ(page.EntryCount(), 0u);
    // Push, delete and Clear all each leave two records, reply and assign one each; the filters
    // and the returning answer send nothing.
    EXPECT_EQ(outbox.sent, (std::vector<std::string>{"GetQuestInfo 21", "SetQAFlag 11 21", "SaveA 11 Yes.",
                                                     "AssignUser 9 12", "clearQAByID 12", "ClearQA 12",
                                                     "clearAllQA", "ClearQA 0"}));
}

TEST_F(QuestionPageTest, TheTwoButtonsAreFlatAndTheFiltersPushLikeRadios)
{
    // The looks come from the skin the build makes.
    ASSERT_TRUE(dsIsSkinLoaded() || dsLoadSkin(qEnvironmentVariable("TESSALY_BIN_DIR") + QStringLiteral("/MeetingSkin.db")));
    CAnswerQuestDlg page(&outbox, 1);
    page.resize(500, 300);
    page.Create(nullptr, false);
    page.show();
    struct Look
    {
        int id;
        int kind;
        const char* style;
    };
    const Look looks[] = {
        {CAnswerQuestDlg::IDC_ASK, SKIN_BUTTON, "flat.button"},
        {CAnswerQuestDlg::IDC_CLEAR_ALL, SKIN_BUTTON, "flat.button"},
        {QABoard::IDC_FILTER_ALL, SKIN_RADIO, "button"},
        {QABoard::IDC_FILTER_NOANSWER, SKIN_RADIO, "button"},
        {QABoard::IDC_FILTER_NOPUBLISHED, SKIN_RADIO, "button"},
        {QABoard::IDC_FILTER_MINE, SKIN_RADIO, "button"},
        {QABoard::IDC_FILTER_VOICE, SKIN_RADIO, "button"},
    };
    for (const Look& look : looks) {
        EXPECT_EQ(dsGetSkinKind(page.GetDlgItem(look.id)), look.kind) << look.id;
        EXPECT_EQ(dsGetSkinStyle(page.GetDlgItem(look.id)), QLatin1String(look.style)) << look.id;
    }
    // A filter chosen by a click stays down, the one before comes up.
    QPushButton* all = GetControl(page, QABoard::IDC_FILTER_ALL);
    QPushButton* mine = GetControl(page, QABoard::IDC_FILTER_MINE);
    // All is down from the start, before any click.
    EXPECT_TRUE(all->isChecked());
    QTest::mouseClick(mine, Qt::LeftButton);
    EXPECT_TRUE(mine->isChecked());
    EXPECT_FALSE(all->isChecked());
    QImage face(mine->size(), QImage::Format_ARGB32);
    // A colour unlike the expected one, so a button that paints nothing fails the pixel check
    // below.
    face.fill(Qt::magenta);
    mine->render(&face);
    // Samples the middle column two pixels below the top edge.
    EXPECT_EQ(face.pixelColor(mine->width() / 2, 2), ColorrefToQColor(dsGetColor(QStringLiteral("accent.pressed"))))
        << "the chosen filter is drawn down";
}

TEST_F(QuestionPageTest, PlainProductHidesTheThreeExtraFilters)
{
    for (int productType : {0, 1}) {
        CAnswerQuestDlg page(&outbox, productType);
        page.resize(500, 300);
        page.Create(nullptr, false);
        page.show();
        for (int id : {QABoard::IDC_FILTER_NOPUBLISHED, QABoard::IDC_FILTER_MINE, QABoard::IDC_FILTER_VOICE})
            EXPECT_EQ(page.GetDlgItem(id)->isVisible(), productType == 1) << productType << " " << id;
        // Not answered belongs to both product types, unlike the three filters above.
        EXPECT_TRUE(page.GetDlgItem(QABoard::IDC_FILTER_NOANSWER)->isVisible());
        // Chairman mode was never switched on here, so Clear all stays grey for both types.
        EXPECT_FALSE(GetControl(page, CAnswerQuestDlg::IDC_CLEAR_ALL)->isEnabled());
    }
}

} // namespace
