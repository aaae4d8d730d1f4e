// meetingd's vote results page over HTTP: ended, running and unknown votes,
// signed and anonymous ballots, hostile stored texts and the label language.
#include "SeededHttpServerFixture.h"
#include "VoteResultPage.h"
#include "VoteStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// DemoMeetingHasADemoVoteWithEveryQuestionKind expects this meeting to hold one vote before any
// test adds its own, so the other tests address their votes by the id Add returns, not by a place
// in the grid.
constexpr qint64 kMeeting = 1001;
// Holds all five characters that matter in HTML text and attributes, so one string tries every
// escape; HostileStoredTextsComeOutEscaped spells out the expected result.
const QString kHostile = QStringLiteral("<script>alert('x')</script>\"&");

// Tests write through m_votes, straight into the fixture's database, and read back through HTTP
// with Page, so what they check is the whole way from stored row to HTML.
class VoteResultPageTest : public SeededHttpServerFixture {
protected:
    // A vote of one choice question (two options) and one open question.
    qint64 AddVote(int type, const QString& title, const QString& question, const QString& option)
    {
        // The empty Item array is what makes "002" an open question. QJsonObject keeps its keys
        // sorted, so the choice question comes first, and Answer and StoredRow rely on that order.
        const QJsonObject info{{"Title", title}, {"Type", type}, {"IsMustAnswer", 0}, {"expiretime", 0}, {"ResultShow", 1},
            {"VoteArray", QJsonObject{{"001", QJsonObject{{"Content", question}, {"Item", QJsonArray{option, "Second"}}}},
                              {"002", QJsonObject{{"Content", "Comments?"}, {"Item", QJsonArray()}}}}}};
        return m_votes.Add(kMeeting, info);
    }

    // The store assigns the question ids, so they are read back from the ballot. Index 0 is the
    // choice question and index 1 the open one for votes made by AddVote.
    QList<qint64> ThemeIds(qint64 voteId)
    {
        QList<qint64> ids;
        for (const QJsonValue& theme : m_votes.BallotInfo(voteId, "0").value("m_BallotThemeList").toArray())
            ids.append(theme.toObject().value("m_ThemeID").toInteger());
        return ids;
    }

    // Takes the regular way through Commit, so the vote must be running: every caller switches it
    // to kStatusRunning first. An ASSERT in a helper leaves only the helper, so after a failure
    // here the calling test still goes on.
    void Answer(qint64 voteId, qint64 buddy, const QString& nickname, const QString& letters, const QString& open)
    {
        const QList<qint64> themes = ThemeIds(voteId);
        // Guards the two index accesses below, which would be out of range on a shorter list.
        ASSERT_EQ(themes.size(), 2);
        ASSERT_EQ(m_votes.Commit(voteId, buddy, nickname,
                      QJsonArray{QJsonObject{{"m_ThemeID", themes[0]}, {"m_SelectAnswer", letters}, {"m_OpenAnswer", ""}},
                          QJsonObject{{"m_ThemeID", themes[1]}, {"m_SelectAnswer", ""}, {"m_OpenAnswer", open}}}),
            VoteStore::CommitResult::Stored);
    }
    // A row as a database written before ballots were checked may hold it.
    void StoredRow(qint64 voteId, int question, qint64 buddy, const QString& nickname, const QString& letters, const QString& open)
    {
        // Bypasses Commit on purpose, so letters and repeats can be stored just as given. A
        // question index out of range does not stop the insert: value() then yields theme id 0.
        ASSERT_GT(m_database.Insert(QStringLiteral("INSERT INTO vote_answers (vote_id, meet_buddy_id, nickname, theme_id, select_answer,"
                                                   " open_answer) VALUES (?, ?, ?, ?, ?, ?)"),
                      {voteId, buddy, nickname, ThemeIds(voteId).value(question), letters, open}),
            0);
    }

    HttpReply Page(qint64 voteId, const QByteArray& language = {})
    {
        return Get(QStringLiteral("/QPX/VoteResult.swf?VoteID=%1").arg(voteId), language);
    }

    // m_database belongs to the base class and so is constructed before this member, which takes
    // it in its initializer.
    VoteStore m_votes{m_database};
};

TEST_F(VoteResultPageTest, EndedSignedVoteShowsCountsSharesVotersAndOpenAnswers)
{
    const qint64 voteId = AddVote(1, "Lunch", "Where?", "Pizza");
    ASSERT_GT(voteId, 0);
    // The order matters throughout these tests: ballots are given while the vote runs, and the
    // page shows results only after it has ended.
    ASSERT_TRUE(m_votes.ChangeStatus(voteId, VoteStore::kStatusRunning));
    Answer(voteId, 11, "Alice", "A", "Early please");
    Answer(voteId, 12, "Bob", "B", "");
    // Rows of an older database: a repeated letter counts once, a letter
    // naming no option nothing, a single choice of several letters its first.
    StoredRow(voteId, 0, 13, "Cleo", "AA", "");
    // Cleo has one row for each question, yet must count as one ballot, not two.
    StoredRow(voteId, 1, 13, "Cleo", "", "Late");
    StoredRow(voteId, 0, 14, "Dan", "Z", "");
    ASSERT_TRUE(m_votes.ChangeStatus(voteId, VoteStore::kStatusEnded));

    const HttpReply reply = Page(voteId);
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.contentType.startsWith("text/html")) << reply.contentType.constData();
    EXPECT_TRUE(reply.policy.contains("default-src 'none'"));
    const QString html = QString::fromUtf8(reply.body);
    EXPECT_TRUE(html.contains("<h1>Lunch</h1>"));
    // Alice, Bob, Cleo and Dan. Dan's letter names no option, but he still counts as a ballot and
    // so lowers the shares below.
    EXPECT_TRUE(html.contains("Ballots: 4"));
    // Alice's "A" and Cleo's "AA", the latter counted once: 2 of 4 ballots, hence the 50% that
    // follows. Counting letters instead would give 3.
    EXPECT_TRUE(html.contains("<th>A</th><td>Pizza</td><td class=\"count\">2</td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("width:50%"));
    EXPECT_TRUE(html.contains("<th>B</th><td>Second</td><td class=\"count\">1</td>"));
    // Bob alone, 1 of 4. The shares add up to 75%, because Dan's quarter belongs to no option.
    EXPECT_TRUE(html.contains("width:25%"));
    EXPECT_TRUE(html.contains("<td class=\"voters\">Alice, Cleo</td>"));
    EXPECT_TRUE(html.contains("<b>Alice</b>: Early please"));
    EXPECT_TRUE(html.contains("<b>Cleo</b>: Late"));
    EXPECT_FALSE(html.contains("<script"));
}

// A participant's answers to one question, stored many times over by a
// database from before ballots were checked, count as one ballot: his last.
TEST_F(VoteResultPageTest, StuffedRowsCountOnceAndNoShareExceedsAHundred)
{
    const qint64 voteId = AddVote(1, "Stuffed", "Which?", "Other");
    ASSERT_TRUE(m_votes.ChangeStatus(voteId, VoteStore::kStatusRunning));
    Answer(voteId, 11, "Alice", "B", "");
    for (int i = 0; i < 50; ++i)
        StoredRow(voteId, 0, 12, "Bob", "A", "");
    // Bob's last row replaces the fifty before it, and as the vote is a single choice only its
    // first letter, B, counts. A therefore ends at 0 and B at 2, Alice and Bob, which is 2 of 2
    // ballots or 100%.
    StoredRow(voteId, 0, 12, "Bob", "BA", "");
    ASSERT_TRUE(m_votes.ChangeStatus(voteId, VoteStore::kStatusEnded));
    const QString html = QString::fromUtf8(Page(voteId).body);
    EXPECT_TRUE(html.contains("Ballots: 2"));
    EXPECT_TRUE(html.contains("<th>A</th><td>Other</td><td class=\"count\">0</td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<th>B</th><td>Second</td><td class=\"count\">2</td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("width:100%"));
    // Checks every bar on the page. Were each row counted, fifty votes for A over two ballots
    // would draw a width of 2500%. The width:100% expected above also makes sure that the loop has
    // at least one match to look at.
    const QRegularExpression share(QStringLiteral("width:(\\d+)%"));
    for (auto match = share.globalMatch(html); match.hasNext();)
        EXPECT_LE(match.next().captured(1).toInt(), 100);
}

TEST_F(VoteResultPageTest, AnonymousVoteNamesNobody)
{
    // Type 0 is what makes the vote anonymous; the nickname is still handed to the store by
    // Answer, so it is the page that must not show it.
    const qint64 voteId = AddVote(0, "Secret", "Which?", "One");
    ASSERT_TRUE(m_votes.ChangeStatus(voteId, VoteStore::kStatusRunning));
    Answer(voteId, 11, "Alice", "A", "My thought");
    ASSERT_TRUE(m_votes.ChangeStatus(voteId, VoteStore::kStatusEnded));
    const QByteArray body = Page(voteId).body;
    // The open answer itself stays visible; only its author is left out.
    EXPECT_TRUE(body.contains("My thought"));
    EXPECT_FALSE(body.contains("Alice"));
    EXPECT_FALSE(body.contains("class=\"voters\""));
}

TEST_F(VoteResultPageTest, HostileStoredTextsComeOutEscaped)
{
    // Type 1, so that the nickname is shown as well. Together with Answer below, the text reaches
    // the page as title, question, option, nickname and open answer.
    const qint64 voteId = AddVote(1, kHostile, kHostile, kHostile);
    ASSERT_TRUE(m_votes.ChangeStatus(voteId, VoteStore::kStatusRunning));
    Answer(voteId, 11, kHostile, "A", kHostile);
    ASSERT_TRUE(m_votes.ChangeStatus(voteId, VoteStore::kStatusEnded));
    const QByteArray body = Page(voteId).body;
    EXPECT_FALSE(body.contains("<script")) << body.constData();
    EXPECT_FALSE(body.contains("alert('x')"));
    // The two checks above would also pass if the page simply dropped the text, so the escaped
    // form must be present too.
    EXPECT_TRUE(body.contains("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&quot;&amp;"));
}

TEST_F(VoteResultPageTest, RunningCreatedUnknownAndMalformed)
{
    // Never started, while the next one is started but not ended; both must give the same notice.
    const qint64 created = AddVote(0, "Later", "Q", "O");
    const qint64 running = AddVote(0, "Now", "Q", "O");
    ASSERT_TRUE(m_votes.ChangeStatus(running, VoteStore::kStatusRunning));
    for (const qint64 voteId : {created, running}) {
        const HttpReply reply = Page(voteId);
        // A known vote without results is a normal page, unlike the unknown ids below, which give
        // 404.
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.body.contains("not ended yet")) << voteId;
        EXPECT_FALSE(reply.body.contains("<h2>")) << "no results before the end";
    }
    EXPECT_EQ(Page(987654).status, 404);
    // The last query starts with a valid number: the whole value has to be a number, so it must
    // not be read as vote 1.
    for (const char* query : {"", "?VoteID=", "?VoteID=abc", "?VoteID=-1", "?VoteID=1%27%20OR%201=1"})
        EXPECT_EQ(Get(QStringLiteral("/QPX/VoteResult.swf") + QLatin1String(query)).status, 404) << query;
}

TEST_F(VoteResultPageTest, LabelsFollowAcceptLanguage)
{
    // Left in its created state, so the page shows the "not ended yet" notice, a fixed label that
    // tells the languages apart.
    const qint64 voteId = AddVote(0, "Q", "Q", "O");
    EXPECT_TRUE(QString::fromUtf8(Page(voteId, "zh-CN,zh;q=0.9,en;q=0.8").body).contains(QStringLiteral(u"投票尚未结束")));
    // A language without a q value has quality 1, so en-US beats zh at 0.5. A language the page
    // does not offer, such as de below, falls back to English.
    EXPECT_TRUE(Page(voteId, "en-US,zh;q=0.5").body.contains("not ended yet"));
    EXPECT_TRUE(Page(voteId, "de").body.contains("not ended yet"));
}

// Calls the parser directly and needs no server, hence a plain TEST without the fixture.
TEST(VoteResultPageLanguage, HighestQualityWins)
{
    // The less obvious cases: tags match in any letter case, q=0 rules a language out, "zhx" is no
    // variant of zh, zh listed after an equally rated fr does not win, and a header of separators
    // alone counts as no preference.
    const struct {
        const char* header;
        bool chinese;
    } cases[] = {{"", false}, {"zh", true}, {"ZH-tw", true}, {"en;q=0.4, zh-CN;q=0.9", true}, {"zh;q=0, en", false},
        {"zhx", false}, {"fr, zh", false}, {";;,,", false}};
    for (const auto& c : cases)
        EXPECT_EQ(VoteResultPage::PrefersChinese(c.header), c.chinese) << c.header;
}

// ---- the store's side of the editor's records ---------------------------------------------------

TEST_F(VoteResultPageTest, NullQuestionsAreSkippedAndTypesStored)
{
    // The null "002" sits between two real questions, so the test also shows that the question
    // after a gap is still stored.
    const QJsonObject info{{"Title", "Gaps"}, {"Type", 0}, {"IsMustAnswer", 0}, {"expiretime", 0},
        {"VoteArray", QJsonObject{{"001", QJsonObject{{"Content", "Pick"}, {"Item", QJsonArray{"A", "B"}}}}, {"002", QJsonValue()},
                          {"003", QJsonObject{{"Content", "Say"}, {"Item", QJsonArray()}}}}}};
    const qint64 voteId = m_votes.Add(kMeeting, info);
    ASSERT_GT(voteId, 0);
    const QJsonArray themes = m_votes.BallotInfo(voteId, "0").value("m_BallotThemeList").toArray();
    ASSERT_EQ(themes.size(), 2);
    EXPECT_EQ(themes[0].toObject().value("m_ThemeType").toInt(), 0);
    EXPECT_EQ(themes[1].toObject().value("m_ThemeName").toString(), "Say");
    // Type 2 comes from the empty Item list, as type 0 above comes from a question with options;
    // the input names neither.
    EXPECT_EQ(themes[1].toObject().value("m_ThemeType").toInt(), 2);

    // Starts as a copy of info; insert replaces the existing VoteArray, so everything but the
    // questions stays valid.
    QJsonObject onlyNulls = info;
    onlyNulls.insert("VoteArray", QJsonObject{{"001", QJsonValue()}, {"002", QJsonValue()}});
    EXPECT_EQ(m_votes.Add(kMeeting, onlyNulls), 0) << "a vote of null questions only is no vote";
    EXPECT_FALSE(m_votes.Update(voteId, onlyNulls));
    // An Update that removed the old questions before checking the new ones would fail here.
    EXPECT_EQ(m_votes.BallotInfo(voteId, "0").value("m_BallotThemeList").toArray().size(), 2) << "a refused change keeps the vote";
}

TEST_F(VoteResultPageTest, DemoMeetingHasADemoVoteWithEveryQuestionKind)
{
    const QJsonArray grid = m_votes.Grid(kMeeting);
    ASSERT_EQ(grid.size(), 1);
    EXPECT_EQ(grid[0].toObject().value("title").toString(), "Demo vote");
    EXPECT_EQ(grid[0].toObject().value("status").toInt(), VoteStore::kStatusCreated);
    // The grid carries the id as a string, so it is converted from text rather than read as a
    // number.
    const qint64 voteId = grid[0].toObject().value("voteid").toString().toLongLong();
    const QJsonArray themes = m_votes.BallotInfo(voteId, "0").value("m_BallotThemeList").toArray();
    ASSERT_EQ(themes.size(), 3);
    // The index doubles as the expected type: the demo vote has one question of each type, in the
    // order 0, 1, 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(themes[i].toObject().value("m_ThemeType").toInt(), i);
    EXPECT_EQ(themes[1].toObject().value("m_ThemeSolution").toString().count("|~~|"), 3);
    // The demo vote belongs to one meeting only; another one starts with an empty grid.
    EXPECT_TRUE(m_votes.Grid(1002).isEmpty());
}

} // namespace
