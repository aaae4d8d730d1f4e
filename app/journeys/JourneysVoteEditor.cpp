// The vote editor run again and again, as the chairman's vote page reuses
// it: two votes written, the second opened for a change and cancelled, a
// create that then opens empty, the first changed and saved (only it
// changes). Then a questionnaire the chairman closes with Escape, the
// attendee answers, and the chairman stops: the attendee's list, with that
// vote selected, shows it ended.

#include "Journey.h"
#include "JourneyControls.h"

#include <QJsonArray>

namespace {

constexpr int kChangeVote = 1073;
constexpr int kVoteCancel = 1178;
constexpr int kFirstOption = 10001;

QStringList VoteTitles(JourneyParticipant& participant)
{
    QStringList titles;
    for (const QString& row : participant.Texts(QStringLiteral("CVoteDlg"), kVoteList))
        titles << row.section(u'\t', 1, 1);
    return titles;
}

QString VoteStatus(JourneyParticipant& participant, const QString& title)
{
    for (const QString& row : participant.Texts(QStringLiteral("CVoteDlg"), kVoteList))
        if (row.section(u'\t', 1, 1) == title)
            return row.section(u'\t', 2, 2);
    return {};
}

void ClickVoteRow(JourneyParticipant& participant, const QString& title)
{
    const int row = static_cast<int>(VoteTitles(participant).indexOf(title));
    const QJsonArray rect =
        participant.Ask(QStringLiteral("cell CVoteDlg %1 %2 1").arg(kVoteList).arg(row))[QStringLiteral("rect")].toArray();
    participant.ClickAt(QPoint(rect[0].toInt() + rect[2].toInt() / 2, rect[1].toInt() + rect[3].toInt() / 2));
}

QString EditorTitle(JourneyParticipant& participant)
{
    return participant.Texts(QStringLiteral("CCreateVoteDlg"), kVoteTitle).join(QString());
}

// Replaces the editor's title with the text typed.
void TypeTitle(JourneyParticipant& participant, const QString& title)
{
    participant.Click(QStringLiteral("CCreateVoteDlg"), kVoteTitle);
    participant.Key("End");
    for (int i = 0; i < 40; ++i)
        participant.Key("BackSpace");
    participant.Type(title);
}

::testing::AssertionResult OpensEditor(JourneyParticipant& participant)
{
    if (!Journey::WaitUntil([&] { return participant.HasWindow(Journey::Text("CreateVote")); }, 10000))
        return ::testing::AssertionFailure() << "no editor";
    participant.Raise(Journey::Text("CreateVote"));
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ClosesEditor(JourneyParticipant& participant)
{
    if (!Journey::WaitUntil([&] { return !participant.HasWindow(Journey::Text("CreateVote")); }, 10000))
        return ::testing::AssertionFailure() << "the editor stayed open";
    participant.Raise(Journey::MeetingTitle());
    return ::testing::AssertionSuccess();
}

// A new vote with one question, written in the editor.
::testing::AssertionResult WriteVote(JourneyParticipant& ann, const QString& title)
{
    ann.Click(QStringLiteral("CVoteDlg"), kCreateVote);
    if (auto opened = OpensEditor(ann); !opened)
        return opened;
    if (!EditorTitle(ann).isEmpty())
        return ::testing::AssertionFailure() << "a new vote's editor shows " << EditorTitle(ann).toStdString();
    TypeTitle(ann, title);
    const QRect questions = ann.Rect(QStringLiteral("CCreateVoteDlg"), kVoteQuestions);
    ann.ClickAt(questions.bottomRight() - QPoint(8, 8));
    for (int i = 0; i < 400; ++i)
        ann.Key("BackSpace");
    ann.Type(title + QStringLiteral("?\nYes\nNo"));
    // Unlimited: the vote runs until the chairman stops it.
    const QRect unlimited = ann.Rect(QStringLiteral("CCreateVoteDlg"), kUnlimited);
    ann.ClickAt(QPoint(unlimited.left() + 7, unlimited.center().y()));
    ann.Click(QStringLiteral("CCreateVoteDlg"), kVoteSave);
    if (auto closed = ClosesEditor(ann); !closed)
        return closed;
    if (!Journey::WaitUntil([&] { return VoteTitles(ann).contains(title); }, 10000))
        return ::testing::AssertionFailure() << "no row " << title.toStdString() << " in " << VoteTitles(ann).join(u',').toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(Journey, TheVoteEditorStartsAfreshOnEveryRunAndChangesOnlyTheChosenVote)
{
    JourneyParticipant& ann = JoinByAddress(QStringLiteral("Ann"), 1);
    JourneyParticipant& bea = JoinByAddress(QStringLiteral("Bea"), 2);
    ASSERT_TRUE(WaitUntil([&] { return RosterHas(ann, QStringLiteral("Bea")); }, 15000));
    ASSERT_TRUE(TakeChair(ann, QStringLiteral("chair123")));
    for (JourneyParticipant* user : {&ann, &bea}) {
        user->Raise(MeetingTitle());
        ASSERT_TRUE(user->ClickTab(Text("Vote_Title"))) << user->Name().toStdString();
    }
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kCreateVote); }, 10000));

    ASSERT_TRUE(WriteVote(ann, QStringLiteral("Breakfast")));
    ASSERT_TRUE(WriteVote(ann, QStringLiteral("Supper")));
    Step(QStringLiteral("two votes written"), &ann);

    // A change opened and cancelled.
    ClickVoteRow(ann, QStringLiteral("Supper"));
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kChangeVote); }, 5000));
    ann.Click(QStringLiteral("CVoteDlg"), kChangeVote);
    ASSERT_TRUE(OpensEditor(ann));
    ASSERT_TRUE(WaitUntil([&] { return EditorTitle(ann) == QLatin1String("Supper"); }, 5000)) << EditorTitle(ann).toStdString();
    ann.Raise(Text("CreateVote"));
    Step(QStringLiteral("Supper opened for a change"), &ann);
    ann.Click(QStringLiteral("CCreateVoteDlg"), kVoteCancel);
    ASSERT_TRUE(ClosesEditor(ann));

    // The create button then opens an empty editor (WriteVote checks it).
    ASSERT_TRUE(WriteVote(ann, QStringLiteral("Tea")));
    EXPECT_TRUE(VoteTitles(ann).contains(QStringLiteral("Supper"))) << "the cancelled change left Supper as it was";

    // The first vote changed: only it changes.
    ClickVoteRow(ann, QStringLiteral("Breakfast"));
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kChangeVote); }, 5000));
    ann.Click(QStringLiteral("CVoteDlg"), kChangeVote);
    ASSERT_TRUE(OpensEditor(ann));
    ASSERT_TRUE(WaitUntil([&] { return EditorTitle(ann) == QLatin1String("Breakfast"); }, 5000)) << EditorTitle(ann).toStdString();
    TypeTitle(ann, QStringLiteral("Brunch"));
    ann.Raise(Text("CreateVote"));
    Step(QStringLiteral("Breakfast renamed Brunch"), &ann);
    ann.Click(QStringLiteral("CCreateVoteDlg"), kVoteSave);
    ASSERT_TRUE(ClosesEditor(ann));
    ASSERT_TRUE(WaitUntil([&] { return VoteTitles(ann).contains(QStringLiteral("Brunch")); }, 10000))
        << VoteTitles(ann).join(u',').toStdString();
    const QStringList titles = VoteTitles(ann);
    EXPECT_FALSE(titles.contains(QStringLiteral("Breakfast"))) << titles.join(u',').toStdString();
    for (const char* kept : {"Supper", "Tea"})
        EXPECT_EQ(titles.count(QString::fromLatin1(kept)), 1) << kept << " in " << titles.join(u',').toStdString();
    Step(QStringLiteral("the list after the change"), &ann);

    // The questionnaire: Ann closes her own with Escape, Bea answers hers,
    // and Ann stops the vote.
    ann.Raise(MeetingTitle());
    ClickVoteRow(ann, QStringLiteral("Tea"));
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kStartVote); }, 5000));
    ann.Click(QStringLiteral("CVoteDlg"), kStartVote);
    const QString questionnaire = Text("BM_label_questionnaire");
    ASSERT_TRUE(WaitUntil([&] { return ann.HasWindow(questionnaire); }, 15000)) << "Ann got no wizard";
    ASSERT_TRUE(WaitUntil([&] { return bea.HasWindow(questionnaire); }, 15000)) << "Bea got no wizard";
    Step(QStringLiteral("Ann's own questionnaire"), &ann);
    ann.Raise(questionnaire);
    // Keys go to the window under the pointer (no window manager gives the
    // focus): a click on the wizard's empty button row first.
    const QRect sheet = ann.Rect(QStringLiteral("CVoteShowSheet"));
    ann.ClickAt(QPoint(sheet.left() + 20, sheet.bottom() - 10));
    ann.Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return !ann.HasWindow(questionnaire); }, 5000)) << "Escape left the wizard open";

    bea.Raise(questionnaire);
    ASSERT_TRUE(bea.Ask(QStringLiteral("rect CPropPageVote %1").arg(kFirstOption))[QStringLiteral("ok")].toBool());
    const QJsonArray yes = bea.Ask(QStringLiteral("button Yes"))[QStringLiteral("rect")].toArray();
    ASSERT_EQ(yes.size(), 4);
    bea.ClickAt(QPoint(yes[0].toInt() + 7, yes[1].toInt() + yes[3].toInt() / 2));
    bea.Click(QStringLiteral("CVoteShowSheet"), kWizardFinish);
    ASSERT_TRUE(WaitUntil([&] { return !bea.HasWindow(questionnaire); }, 10000));
    // Her commit brings her the meeting's votes; she selects the one running.
    bea.Raise(MeetingTitle());
    ASSERT_TRUE(WaitUntil([&] { return VoteTitles(bea).contains(QStringLiteral("Tea")); }, 10000))
        << VoteTitles(bea).join(u',').toStdString();
    ClickVoteRow(bea, QStringLiteral("Tea"));

    ann.Raise(MeetingTitle());
    ClickVoteRow(ann, QStringLiteral("Tea"));
    ASSERT_TRUE(WaitUntil([&] { return ann.Enabled(QStringLiteral("CVoteDlg"), kStopVote); }, 5000))
        << "Ann's window takes clicks again";
    ann.Click(QStringLiteral("CVoteDlg"), kStopVote);
    const QString ended = Text("CF_ballot_end");
    ASSERT_TRUE(WaitUntil([&] { return VoteStatus(bea, QStringLiteral("Tea")) == ended; }, 10000))
        << VoteTitles(bea).join(u',').toStdString();
    Step(QStringLiteral("Bea sees the vote ended"), &bea);
    EXPECT_EQ(VoteStatus(ann, QStringLiteral("Tea")), ended);
}
