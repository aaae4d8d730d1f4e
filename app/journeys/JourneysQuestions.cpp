// The question journeys. In 1001 the attendee asks on the questions page,
// the chairman sees it not answered, answers it in the question dialog, and
// the attendee sees the answer under her question. In 1002, where new
// questions go straight to the active users, the chairman's menu starts with
// that item marked, the mark follows his choice, and an attendee's question
// comes pushed or not as the item says.

#include "Journey.h"
#include "JourneyControls.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace {

const QString kPage = QStringLiteral("CAnswerQuestDlg");

// The texts of the entry that shows `text` on the participant's questions page; empty when none does.
QStringList EntryTexts(JourneyParticipant& participant, const QString& text)
{
    QStringList texts;
    for (const QJsonValue& line : participant.Ask(QStringLiteral("where %1 %2").arg(kPage, text))[QStringLiteral("texts")].toArray())
        texts << line.toString();
    return texts;
}

QRect EntryRect(JourneyParticipant& participant, const QString& text)
{
    const QJsonArray rect = participant.Ask(QStringLiteral("where %1 %2").arg(kPage, text))[QStringLiteral("rect")].toArray();
    return rect.size() == 4 ? QRect(rect[0].toInt(), rect[1].toInt(), rect[2].toInt(), rect[3].toInt()) : QRect();
}

bool HasLineHolding(const QStringList& lines, const QString& text)
{
    for (const QString& line : lines)
        if (line.contains(text))
            return true;
    return false;
}

// Types into the question dialog of that title and confirms.
::testing::AssertionResult WriteInDialog(JourneyParticipant& participant, const QString& title, const QString& text)
{
    if (!Journey::WaitUntil([&] { return participant.HasWindow(title); }, 5000))
        return ::testing::AssertionFailure() << participant.Name().toStdString() << " got no dialog " << title.toStdString();
    participant.Raise(title);
    participant.Click(QStringLiteral("CQuestionDlg"), kDialogInput);
    participant.Type(text);
    participant.Click(QStringLiteral("CQuestionDlg"), kDialogOk);
    if (!Journey::WaitUntil([&] { return !participant.HasWindow(title); }, 5000))
        return ::testing::AssertionFailure() << participant.Name().toStdString() << "'s dialog stayed open";
    return ::testing::AssertionSuccess();
}

// Whether the chairman menu's item of that text is marked; opens the menu,
// lets `look` see it open, and closes it again.
::testing::AssertionResult MenuItemMarked(JourneyParticipant& participant, const QString& item, bool* marked,
                                          const std::function<void()>& look = {})
{
    participant.Raise(Journey::MeetingTitle());
    participant.Click(QStringLiteral("CTopDlg"), kChairmanButton);
    QJsonObject answer;
    if (!Journey::WaitUntil([&] { return (answer = participant.Ask(QStringLiteral("menu ") + item))[QStringLiteral("ok")].toBool(); },
                            5000))
        return ::testing::AssertionFailure() << "no menu item " << item.toStdString();
    *marked = answer[QStringLiteral("checked")].toBool();
    if (look)
        look();
    participant.Key("Escape");
    Journey::WaitUntil([&] { return !participant.Ask(QStringLiteral("menu ") + item)[QStringLiteral("ok")].toBool(); }, 5000);
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(Journey, AQuestionIsAskedAndAnswered)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    ASSERT_TRUE(TakeChair(ann, QStringLiteral("chair123")));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000));
    for (JourneyParticipant* user : {&ann, &bea}) {
        user->Raise(MeetingTitle());
        ASSERT_TRUE(user->ClickTab(Text("CM_Tab_askAndAnswer"))) << user->Name().toStdString();
    }

    // Bea asks: the chairman's page lists the question, not answered.
    const QString question = QStringLiteral("When does the tour start?");
    ASSERT_TRUE(WaitUntil([&] { return bea.Enabled(kPage, kAsk); }, 10000));
    bea.Click(kPage, kAsk);
    ASSERT_TRUE(WriteInDialog(bea, Text("CM_label_ask"), question));
    ASSERT_TRUE(WaitUntil([&] { return HasLineHolding(EntryTexts(ann, question), Text("AQ_Label_NoAnswer")); }, 10000))
        << EntryTexts(ann, question).join(u'|').toStdString();
    Step(QStringLiteral("Ann sees Bea's question"), &ann);

    // Ann answers through the entry's menu and the question dialog.
    const QString answer = QStringLiteral("At nine at the gate");
    ann.Raise(MeetingTitle());
    const QRect entry = EntryRect(ann, question);
    ASSERT_TRUE(entry.isValid());
    ann.RightClickAt(entry.center());
    ASSERT_TRUE(WaitUntil([&] { return ann.ClickMenuItem(Text("QA_label_AnswerQA")); }, 5000));
    ASSERT_TRUE(WriteInDialog(ann, Text("CM_label_answer"), answer));

    // Bea sees the answer under her question, and the answered mark.
    ASSERT_TRUE(WaitUntil([&] { return HasLineHolding(EntryTexts(bea, question), answer); }, 10000))
        << EntryTexts(bea, question).join(u'|').toStdString();
    const QStringList lines = EntryTexts(bea, question);
    EXPECT_TRUE(HasLineHolding(lines, Text("AQ_Label_Answered"))) << lines.join(u'|').toStdString();
    // The answer's line comes after the question's.
    qsizetype asked = -1, answered = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (asked < 0 && lines[i].contains(question))
            asked = i;
        if (answered < 0 && lines[i].contains(answer))
            answered = i;
    }
    EXPECT_GT(answered, asked) << lines.join(u'|').toStdString();
    EXPECT_TRUE(HasLineHolding(EntryTexts(ann, question), Text("AQ_Label_Answered")));
    Step(QStringLiteral("Bea sees the answer"), &bea);
}

TEST_F(Journey, TheSendToActiveUsersItemFollowsThePush)
{
    // 1002 sends new questions straight to the active users from the start.
    const QString address = QStringLiteral("ivra://127.0.0.1:%1/1002/%2/0/0/%3/1/52014/");
    JourneyParticipant& ann = JoinWith(QStringLiteral("Ann"), address.arg(HttpPort()).arg(QStringLiteral("Ann")).arg(1));
    ASSERT_TRUE(TakeChair(ann, QStringLiteral("chair123")));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(ann, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000));
    const QString item = Text("TBM_label_ToActiveUser");
    bool marked = false;
    ASSERT_TRUE(MenuItemMarked(ann, item, &marked, [&] { Step(QStringLiteral("Ann's chairman menu")); }));
    EXPECT_TRUE(marked);

    // Off, then on again: the mark follows.
    for (const bool wanted : {false, true}) {
        ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {item}));
        ASSERT_TRUE(MenuItemMarked(ann, item, &marked));
        EXPECT_EQ(marked, wanted);
    }

    // Bea, joining later, asks while it is on: her question comes pushed; once
    // Ann has turned it off, the next one comes not pushed.
    JourneyParticipant& bea = JoinWith(QStringLiteral("Bea"), address.arg(HttpPort()).arg(QStringLiteral("Bea")).arg(2));
    for (JourneyParticipant* user : {&ann, &bea}) {
        user->Raise(MeetingTitle());
        ASSERT_TRUE(user->ClickTab(Text("CM_Tab_askAndAnswer"))) << user->Name().toStdString();
    }
    // Bea asks; Ann's entry of the question has that header.
    auto askAndSee = [&](const QString& question, const char* headerKey) -> ::testing::AssertionResult {
        const QString header = QStringLiteral(" . ") + Text(headerKey);
        if (!WaitUntil([&] { return bea.Enabled(kPage, kAsk); }, 10000))
            return ::testing::AssertionFailure() << "Bea cannot ask";
        bea.Click(kPage, kAsk);
        ::testing::AssertionResult written = WriteInDialog(bea, Text("CM_label_ask"), question);
        if (!written)
            return written;
        if (!WaitUntil([&] { return EntryTexts(ann, question).value(0).endsWith(header); }, 10000))
            return ::testing::AssertionFailure() << question.toStdString() << ": "
                                                 << EntryTexts(ann, question).join(u'|').toStdString();
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(askAndSee(QStringLiteral("Is there a break?"), "QA_label_Send"));
    Step(QStringLiteral("Ann sees Bea's pushed question"), &ann);
    ASSERT_TRUE(ChooseFromMenu(ann, QStringLiteral("CTopDlg"), kChairmanButton, {item}));
    ASSERT_TRUE(MenuItemMarked(ann, item, &marked));
    ASSERT_FALSE(marked);
    // The setting reaches Bea's program as a bus item; give it the moment it takes.
    WaitUntil([] { return false; }, 1000);
    ASSERT_TRUE(askAndSee(QStringLiteral("Where is the map?"), "QA_label_NoSend"));
    Step(QStringLiteral("Ann sees Bea's question not pushed"), &ann);
}
