/*
 * Times the rendering of a vote's results page against a plain read of its stored answers. Both
 * benchmarks share one fixture, a database in a temporary directory that the first caller fills
 * through VoteStore: add the vote, set it running, commit the ballots, set it ended. The filling
 * comes before the timing loop, so neither figure includes it.
 */
#include <benchmark/benchmark.h>

#include "BenchRow.h"
#include "ServerDatabase.h"
#include "VoteResultPage.h"
#include "VoteStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

// The results page of a vote of 10 questions (8 with four options, 2 open)
// and 500 ballots, set against reading the same 5,000 answer rows with one
// SELECT: the page reads them once and adds only counting and HTML. Goal:
// within 3x.
namespace {

constexpr int kQuestions = 10;
constexpr int kOpenQuestions = 2;
constexpr int kBallots = 500;
constexpr qint64 kMeeting = 1001;

struct Fixture {
    // Declared before the database and so destroyed after it: the directory is removed only once
    // the database member is gone.
    QTemporaryDir dir;
    ServerDatabase database;
    qint64 voteId = 0;
};

Fixture& Shared()
{
    static std::unique_ptr<Fixture> fixture = [] {
        auto made = std::make_unique<Fixture>();
        QString error;
        if (!made->database.Open(made->dir.filePath(QStringLiteral("bench.db")), &error))
            return made;
        VoteStore votes(made->database);
        QJsonObject voteArray;
        for (int q = 0; q < kQuestions; ++q) {
            const bool open = q >= kQuestions - kOpenQuestions;
            // A QJsonObject keeps its keys sorted, so the padding holds the question order: "010"
            // sorts after "002", where "10" would come before "2".
            voteArray.insert(QString::asprintf("%03d", q + 1),
                QJsonObject{{QStringLiteral("Content"), QStringLiteral("Question %1 about <things> & more").arg(q + 1)},
                    {QStringLiteral("Item"), open ? QJsonArray() : QJsonArray{"North", "East", "South", "West"}}});
        }
        made->voteId = votes.Add(kMeeting, QJsonObject{{"Title", "Large vote"}, {"Type", 1}, {"IsMustAnswer", 0},
                                              {"expiretime", 0}, {"VoteArray", voteArray}});
        votes.ChangeStatus(made->voteId, VoteStore::kStatusRunning);
        const QJsonArray themes = votes.BallotInfo(made->voteId, QStringLiteral("0")).value("m_BallotThemeList").toArray();
        static const char* const kLetters[] = {"A", "B", "C", "D", "AC", "BD"};
        made->database.Db().transaction();
        for (int ballot = 0; ballot < kBallots; ++ballot) {
            QJsonArray answers;
            for (int q = 0; q < themes.size(); ++q) {
                // Open questions are told by position, here q = 8 and 9, so this relies on
                // BallotInfo listing the themes in question order.
                const bool open = q >= kQuestions - kOpenQuestions;
                // The choice shifts with ballot and question so that answers vary: ballot 3 at q =
                // 2 gives (3 + 2) % 6 = 5, "BD".
                answers.append(QJsonObject{{"m_ThemeID", themes[q].toObject().value("m_ThemeID")},
                    {"m_SelectAnswer", open ? "" : kLetters[(ballot + q) % 6]},
                    {"m_OpenAnswer", open ? QStringLiteral("Answer number %1 from a voter").arg(ballot) : QString()}});
            }
            // Ids run from 1000 to 1499, a different voter for each ballot.
            votes.Commit(made->voteId, 1000 + ballot, QStringLiteral("Voter %1").arg(ballot), answers);
        }
        made->database.Db().commit();
        votes.ChangeStatus(made->voteId, VoteStore::kStatusEnded);
        return made;
    }();
    return *fixture;
}

void SelectAnswerRows(benchmark::State& state)
{
    Fixture& fixture = Shared();
    for (auto _ : state) {
        QSqlQuery query(fixture.database.Db());
        fixture.database.Run(query, QStringLiteral("SELECT theme_id, meet_buddy_id, nickname, select_answer, open_answer FROM vote_answers"
                                                   " WHERE vote_id = ? ORDER BY id"), {fixture.voteId});
        qint64 rows = 0;
        while (query.next()) {
            // Converting all five columns makes the baseline pay for fetching the values, and
            // DoNotOptimize keeps the compiler from dropping the unused results.
            benchmark::DoNotOptimize(query.value(0).toLongLong() + query.value(1).toLongLong());
            benchmark::DoNotOptimize(query.value(2).toString().size() + query.value(3).toString().size() + query.value(4).toString().size());
            ++rows;
        }
        // 500 ballots of 10 answers must give 5,000 rows; with fewer, the baseline would look
        // cheaper than it is.
        if (rows != qint64(kBallots) * kQuestions)
            state.SkipWithError("the answers were not stored");
    }
}

void RenderResultPage(benchmark::State& state)
{
    Fixture& fixture = Shared();
    const QString id = QString::number(fixture.voteId);
    for (auto _ : state) {
        const VoteResultPage::Page page = VoteResultPage::Render(fixture.database, id, false);
        if (page.status != 200)
            state.SkipWithError("no results page");
        benchmark::DoNotOptimize(page.html.size());
    }
}

} // namespace

TESSALY_BENCH_ONE_CORE();
// If the page took 12 ms and the SELECT 5 ms, the ratio would be 2.4 and meet the goal.
TESSALY_BENCH_ROW("Vote results page, 10 questions and 500 ballots, vs one SELECT of its answer rows",
                  "RenderResultPage", "SelectAnswerRows", "cpu_time", "ours/ref", "<= 3");

BENCHMARK(SelectAnswerRows)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderResultPage)->Unit(benchmark::kMillisecond);
