/*
 * Writes the demo vote as one row in votes, its questions below it and their options below those.
 * Each insert needs the id returned by the one above, so the order is fixed. A failed insert ends
 * the work with 0, and the rows already written are left to the caller's rollback.
 */
#include "DemoVote.h"

#include "ServerDatabase.h"

#include <QString>

namespace {

struct DemoQuestion {
    const char* content;
    int themeType; // 0 single choice, 1 multiple choice, 2 open answer
    // Ends at the first nullptr, or after four entries when all are used.
    const char* options[4];
};

constexpr DemoQuestion kDemoQuestions[] = {
    {"Which day suits the next meeting?", 0, {"Monday", "Wednesday", "Friday", nullptr}},
    {"Which topics should it cover?", 1, {"Budget", "Schedule", "Hiring", "Tools"}},
    {"Anything else?", 2, {nullptr}},
};

} // namespace

qint64 DemoVote::Seed(ServerDatabase& database, qint64 meetingId)
{
    // Anonymous, answers optional, no time limit, results shown: created, not started.
    const qint64 voteId = database.Insert(
        QStringLiteral("INSERT INTO votes (meeting_id, title, type, must_answer, expire_time, result_show) VALUES (?, ?, 0, 0, 0, 1)"),
        {meetingId, QStringLiteral("Demo vote")});
    if (voteId <= 0)
        return 0;
    int position = 0;
    for (const DemoQuestion& question : kDemoQuestions) {
        const qint64 questionId = database.Insert(
            QStringLiteral("INSERT INTO vote_questions (vote_id, position, content, theme_type) VALUES (?, ?, ?, ?)"),
            {voteId, position++, QString::fromUtf8(question.content), question.themeType});
        if (questionId <= 0)
            return 0;
        int optionPosition = 0;
        for (const char* option : question.options) {
            // The first question stores options at positions 0 to 2 and stops here; the open
            // question stops at once and gets no option rows.
            if (option == nullptr)
                break;
            if (database.Insert(QStringLiteral("INSERT INTO vote_options (question_id, position, text) VALUES (?, ?, ?)"),
                    {questionId, optionPosition++, QString::fromUtf8(option)})
                <= 0)
                return 0;
        }
    }
    return voteId;
}
