/*
 * Builds the results of one vote from its row, its questions, their options and the stored
 * answers, in that order. The questions come first because a hash from question id to list
 * position sends each option and answer row to its place. The options must be loaded before the
 * answers, since a stored letter is only an index into the question's option list. Counts are made
 * anew from the answer rows on each call.
 */
#include "VoteResults.h"

#include "ServerDatabase.h"
#include "VoteLetters.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace {

constexpr int kThemeSingleChoice = 0;
constexpr int kThemeOpenAnswer = 2;
constexpr int kSignedVote = 1;

} // namespace

bool VoteResults::Read(ServerDatabase& database, qint64 voteId, VoteResults& results)
{
    // Clears what an earlier call left in the object, so old questions and counts do not remain
    // even when the vote is unknown.
    results = VoteResults();
    QSqlQuery vote(database.Db());
    if (!database.Run(vote, QStringLiteral("SELECT title, type, status FROM votes WHERE id = ?"), {voteId}) || !vote.next())
        return false;
    results.title = vote.value(0).toString();
    results.type = vote.value(1).toInt();
    results.status = vote.value(2).toInt();
    const bool named = results.type == kSignedVote;

    // Holds list positions, not pointers, because appending to results.questions may move its
    // elements.
    QHash<qint64, qsizetype> indexOfQuestion;
    QSqlQuery questions(database.Db());
    if (database.Run(questions, QStringLiteral("SELECT id, content, theme_type FROM vote_questions WHERE vote_id = ? ORDER BY position"), {voteId})) {
        while (questions.next()) {
            indexOfQuestion.insert(questions.value(0).toLongLong(), results.questions.size());
            results.questions.append(Question{questions.value(1).toString(), questions.value(2).toInt(), {}, {}});
        }
    }
    // The order by o.position gives the letters their meaning: the second option appended is index
    // 1, the one "B" names.
    QSqlQuery options(database.Db());
    if (database.Run(options, QStringLiteral("SELECT o.question_id, o.text FROM vote_options o JOIN vote_questions q ON q.id = o.question_id"
                                             " WHERE q.vote_id = ? ORDER BY q.position, o.position"), {voteId})) {
        while (options.next()) {
            const auto at = indexOfQuestion.constFind(options.value(0).toLongLong());
            if (at != indexOfQuestion.constEnd())
                results.questions[*at].options.append(Option{options.value(1).toString(), 0, {}});
        }
    }

    QSet<qint64> voters;
    QSqlQuery answers(database.Db());
    // One answer per participant and question, his last: a ballot stored
    // before each question took one answer counts no more than once.
    if (database.Run(answers, QStringLiteral("SELECT theme_id, meet_buddy_id, nickname, select_answer, open_answer FROM vote_answers"
                                             " WHERE vote_id = ? AND id IN (SELECT MAX(id) FROM vote_answers WHERE vote_id = ?"
                                             " GROUP BY meet_buddy_id, theme_id) ORDER BY id"), {voteId, voteId})) {
        while (answers.next()) {
            // Counts participants, not rows: one person answering three questions gives three rows
            // but one ballot. This precedes the question lookup, so a blank or unusable answer
            // still counts its participant.
            voters.insert(answers.value(1).toLongLong());
            const auto at = indexOfQuestion.constFind(answers.value(0).toLongLong());
            if (at == indexOfQuestion.constEnd())
                continue;
            Question& question = results.questions[*at];
            const QString nickname = answers.value(2).toString();
            if (question.themeType == kThemeOpenAnswer) {
                const QString text = answers.value(4).toString().trimmed();
                if (!text.isEmpty())
                    question.openAnswers.append(OpenAnswer{named ? nickname : QString(), text});
                continue;
            }
            // A repeated letter counts once; a single-choice answer only by its first letter.
            QSet<qsizetype> counted;
            for (const QChar letter : answers.value(3).toString()) {
                // With three options, "CAC" in a multiple-choice answer gives 2, 0 and a repeated
                // 2, so two options gain one each; in a single-choice answer only index 2 counts.
                const qsizetype index = VoteLetters::IndexOf(letter, question.options.size());
                if (index < 0 || counted.contains(index) || (question.themeType == kThemeSingleChoice && !counted.isEmpty()))
                    continue;
                counted.insert(index);
                Option& option = question.options[index];
                ++option.count;
                if (named)
                    option.voters.append(nickname);
            }
        }
    }
    results.ballots = static_cast<int>(voters.size());
    return true;
}
