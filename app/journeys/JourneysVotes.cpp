// The vote journey: the chairman writes a signed two-question vote in the
// editor and starts it; the attendee answers both pages of the wizard; the
// chairman answers his own with the other options, stops the vote, and the
// attendee's list shows it ended; the results page inside the chairman's vote
// page shows the attendee's ballot (read from the page's document); the
// chairman deletes it and the attendee's list loses it.

#include "Journey.h"
#include "JourneyControls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The vote page, the editor and the wizard.
constexpr int kDeleteVote = 1069;
constexpr int kViewResult = 1072;
constexpr int kCloseResult = 1074;
constexpr int kSignedVote = 1169;
constexpr int kFirstOption = 10001;
constexpr int kWizardNext = 12324;

// The vote list's rows as the page shows them, cells joined by tabs.
QStringList VoteTexts(JourneyParticipant& participant)
{
    return participant.Texts(QStringLiteral("CVoteDlg"), kVoteList);
}

// The row whose title cell is that title, -1 for none.
int VoteRow(JourneyParticipant& participant, const QString& title)
{
    const QStringList rows = VoteTexts(participant);
    for (int row = 0; row < rows.size(); ++row)
        if (rows[row].section(u'\t', 1, 1) == title)
            return row;
    return -1;
}

// The status cell of the row with that title.
QString VoteStatus(JourneyParticipant& participant, const QString& title)
{
    const int row = VoteRow(participant, title);
    return row < 0 ? QString() : VoteTexts(participant)[row].section(u'\t', 2, 2);
}

// Answers the wizard on show: on each page the option with that text, Next,
// and Finish on the last.
::testing::AssertionResult AnswerWizard(JourneyParticipant& participant, const QStringList& choices)
{
    const QString title = Journey::Text("BM_label_questionnaire");
    if (!Journey::WaitUntil([&] { return participant.HasWindow(title); }, 15000))
        return ::testing::AssertionFailure() << participant.Name().toStdString() << " got no wizard";
    participant.Raise(title);
    for (int page = 0; page < choices.size(); ++page) {
        const QJsonObject first = participant.Ask(QStringLiteral("rect CPropPageVote %1").arg(kFirstOption));
        if (!first[QStringLiteral("ok")].toBool())
            return ::testing::AssertionFailure() << participant.Name().toStdString() << ": "
                                                 << first[QStringLiteral("error")].toString().toStdString();
        const QJsonArray at = participant.Ask(QStringLiteral("button ") + choices[page])[QStringLiteral("rect")].toArray();
        if (at.size() != 4)
            return ::testing::AssertionFailure() << participant.Name().toStdString() << " has no option "
                                                 << choices[page].toStdString() << " on page " << page + 1;
        // A radio button or check box takes clicks on its mark and text only.
        participant.Raise(title);
        participant.ClickAt(QPoint(at[0].toInt() + 7, at[1].toInt() + at[3].toInt() / 2));
        const bool last = page + 1 == choices.size();
        participant.Click(QStringLiteral("CVoteShowSheet"), last ? kWizardFinish : kWizardNext);
    }
    if (!Journey::WaitUntil([&] { return !participant.HasWindow(title); }, 10000))
        return ::testing::AssertionFailure() << participant.Name().toStdString() << "'s wizard stayed open";
    return ::testing::AssertionSuccess();
}

// The results page's option rows as the browser shows them: letter, option,
// count, share and, for a signed vote, the voters; cells trimmed.
QList<QStringList> ResultRows(JourneyParticipant& participant)
{
    QList<QStringList> rows;
    const QJsonObject answer = participant.Ask(QStringLiteral("dom CVoteDlg table.options tr"));
    for (const QJsonValue& row : answer[QStringLiteral("texts")].toArray()) {
        QStringList cells = row.toString().split(u'\t');
        for (QString& cell : cells)
            cell = cell.trimmed();
        rows << cells;
    }
    return rows;
}

// The count and voters of the result row of that option; empty when none.
QStringList ResultOf(const QList<QStringList>& rows, const QString& option)
{
    for (const QStringList& row : rows)
        if (row.value(1) == option)
            return {row.value(2), row.value(4)};
    return {};
}

void ClickRow(JourneyParticipant& participant, int row)
{
    const QJsonArray rect =
        participant.Ask(QStringLiteral("cell CVoteDlg %1 %2 1").arg(kVoteList).arg(row))[QStringLiteral("rect")].toArray();
    participant.ClickAt(QPoint(rect[0].toInt() + rect[2].toInt() / 2, rect[1].toInt() + rect[3].toInt() / 2));
}

} // namespace

TEST_F(Journey, AVoteIsWrittenAnsweredStoppedAndDeleted)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    ASSERT_TRUE(TakeChair(ann, QStringLiteral("chair123")));
    ASSERT_TRUE(WaitUntil([&] { return RosterRow(bea, QStringLiteral("Ann"))[QStringLiteral("chairman")].toBool(); }, 10000));

    for (JourneyParticipant* user : {&ann, &bea}) {
        user->Raise(MeetingTitle());
        ASSERT_TRUE(user->ClickTab(Text("Vote_Title"))) << user->Name().toStdString();
    }
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kCreateVote); }, 10000));
    Step(QStringLiteral("Ann's vote page"), &ann);

    // The editor: a title and two questions typed over the sample text.
    ann.Click(QStringLiteral("CVoteDlg"), kCreateVote);
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(Text("CreateVote")); }, 5000));
    ann.Click(QStringLiteral("CCreateVoteDlg"), kVoteTitle);
    ann.Type(QStringLiteral("Lunch"));
    // Signed: the results name who chose what.
    const QRect signedMark = ann.Rect(QStringLiteral("CCreateVoteDlg"), kSignedVote);
    ann.ClickAt(QPoint(signedMark.left() + 7, signedMark.center().y()));
    const QRect questions = ann.Rect(QStringLiteral("CCreateVoteDlg"), kVoteQuestions);
    ann.ClickAt(questions.bottomRight() - QPoint(8, 8));
    for (int i = 0; i < 400; ++i)
        ann.Key("BackSpace");
    ann.Type(QStringLiteral("Where shall we eat?\nPizza\nNoodles\n\nWhich days?\nMonday\nFriday"));
    Step(QStringLiteral("Ann writes a vote"));
    ann.Click(QStringLiteral("CCreateVoteDlg"), kVoteSave);
    ASSERT_TRUE(WaitUntil([&] { return VoteRow(ann, QStringLiteral("Lunch")) >= 0; }, 10000))
        << VoteTexts(ann).join(u' ').toStdString();

    // Started: both get the wizard; Bea answers both pages, Ann hers.
    const int row = VoteRow(ann, QStringLiteral("Lunch"));
    ClickRow(ann, row);
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kStartVote); }, 5000));
    ann.Click(QStringLiteral("CVoteDlg"), kStartVote);
    ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(Text("BM_label_questionnaire")); }, 15000));
    Step(QStringLiteral("Bea's wizard"), &bea);
    ASSERT_TRUE(AnswerWizard(bea, {QStringLiteral("Noodles"), QStringLiteral("Friday")}));
    ASSERT_TRUE(AnswerWizard(ann, {QStringLiteral("Pizza"), QStringLiteral("Monday")}));

    // Stopped: Bea's list shows it ended.
    ann.Raise(MeetingTitle());
    ClickRow(ann, row);
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kStopVote); }, 5000));
    ann.Click(QStringLiteral("CVoteDlg"), kStopVote);
    const QString ended = Text("CF_ballot_end");
    ASSERT_TRUE(WaitUntil([&] { return VoteStatus(bea, QStringLiteral("Lunch")) == ended; }, 10000))
        << VoteTexts(bea).join(u' ').toStdString();
    Step(QStringLiteral("Bea sees the vote ended"), &bea);

    // The results page opens inside Ann's vote page, and closes back to the list.
    ann.Raise(MeetingTitle());
    ClickRow(ann, row);
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kViewResult); }, 5000));
    ann.Click(QStringLiteral("CVoteDlg"), kViewResult);
    // The page shows only what is on screen: the close button, not the list.
    auto showsResults = [&] { return ann.Texts(QStringLiteral("CVoteDlg"), 0).contains(Text("SSM_label_close")); };
    ASSERT_TRUE(WaitUntil(showsResults, 5000));
    // Bea's ballot, read from the results page's document once it has loaded.
    const QJsonObject probe = ann.Ask(QStringLiteral("dom CVoteDlg body"));
    if (probe[QStringLiteral("error")].toString() == QLatin1String("no browser engine in this build")) {
        WaitUntil([] { return false; }, 3000); // the page would load
    } else {
        ASSERT_TRUE(WaitUntil([&] { return ResultOf(ResultRows(ann), QStringLiteral("Noodles")).size() == 2; }, 15000))
            << QJsonDocument(ann.Ask(QStringLiteral("dom CVoteDlg body"))).toJson().toStdString();
        const QList<QStringList> rows = ResultRows(ann);
        EXPECT_EQ(ResultOf(rows, QStringLiteral("Noodles")), (QStringList{QStringLiteral("1"), QStringLiteral("Bea")}));
        EXPECT_EQ(ResultOf(rows, QStringLiteral("Friday")), (QStringList{QStringLiteral("1"), QStringLiteral("Bea")}));
        EXPECT_EQ(ResultOf(rows, QStringLiteral("Pizza")), (QStringList{QStringLiteral("1"), QStringLiteral("Ann")}));
        const QJsonArray page = ann.Ask(QStringLiteral("dom CVoteDlg body"))[QStringLiteral("texts")].toArray();
        ASSERT_EQ(page.size(), 1);
        EXPECT_TRUE(page[0].toString().contains(QStringLiteral("Lunch"))) << page[0].toString().toStdString();
        EXPECT_TRUE(page[0].toString().contains(QStringLiteral("Ballots: 2"))) << page[0].toString().toStdString();
    }
    Step(QStringLiteral("Ann views the results"), &ann);
    ann.Click(QStringLiteral("CVoteDlg"), kCloseResult);
    ASSERT_TRUE(WaitUntil([&] { return !showsResults() && VoteRow(ann, QStringLiteral("Lunch")) == row; }, 5000));
    ASSERT_TRUE(ann.Running());

    // Deleted: Bea's list loses it.
    ann.Raise(MeetingTitle());
    ClickRow(ann, row);
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kDeleteVote); }, 5000));
    ann.Click(QStringLiteral("CVoteDlg"), kDeleteVote);
    ASSERT_TRUE(WaitUntil([&] { return VoteRow(bea, QStringLiteral("Lunch")) < 0; }, 10000));
    Step(QStringLiteral("Bea's list without the vote"), &bea);
}
