// meetingd's recorded-meeting player page over HTTP: a meeting's own
// recording plays for its participants, with a signed address for its video;
// another meeting's or a malformed id is not found, anybody else is refused,
// and a hostile stored name stays text.
#include "SeededHttpServerFixture.h"
#include "DemoSeed.h"
#include "UploadService.h"
#include "VodPlayerPage.h"

#include <QDir>
#include <QFile>

namespace {

class VodPlayerPageTest : public SeededHttpServerFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SeededHttpServerFixture::SetUp());
        ASSERT_TRUE(m_database.Exec(
            QStringLiteral("INSERT INTO records (id, meeting_id, name, duration_ms) VALUES (?, ?, ?, ?)"),
            {77, 1002, QStringLiteral("<script>alert(1)</script>&Review"), 5000}));
        // The session "live" is a participant of meeting 1002; no other is anywhere.
        m_options.standing = [](const StandingQuestion& question) {
            MeetingStanding standing;
            if (question.session == "live" && question.meetingId == 1002) {
                standing.participantId = 5;
                standing.meetingId = 1002;
            }
            return standing;
        };
        ASSERT_TRUE(PutMedia(77));
    }

    // A media file for the recording, where meetingd's recorder puts it.
    bool PutMedia(qint64 recordId)
    {
        const QString uploads = UploadService::UploadsRoot(m_options.dataDir);
        QDir().mkpath(uploads);
        QFile file(QDir(uploads).filePath(QStringLiteral("record-%1.mp4").arg(recordId)));
        return file.open(QIODevice::WriteOnly) && file.write("....ftypisom") > 0;
    }

    HttpReply Player(const QString& query, const QByteArray& session = "live")
    {
        return Get(QStringLiteral("/static/flex/VODPlayer.swf?%1").arg(query), {},
            session.isEmpty() ? QByteArray() : "TESSALYSESSION=" + session);
    }
};

} // namespace

TEST_F(VodPlayerPageTest, TheMeetingsOwnRecordingPlaysWithItsNameAndLengthAsText)
{
    const HttpReply reply = Player(QStringLiteral("recordid=77&meetingid=1002"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.contentType.startsWith("text/html")) << reply.contentType.constData();
    EXPECT_TRUE(reply.body.contains("&lt;script&gt;alert(1)&lt;/script&gt;&amp;Review"));
    EXPECT_FALSE(reply.body.contains("<script>"));
    EXPECT_TRUE(reply.body.contains(">00:05<"));
    EXPECT_TRUE(reply.body.contains("src=\"/uploads/record-77.mp4?expires=")) << reply.body.constData();
    EXPECT_TRUE(reply.body.contains("&amp;signature="));
}

TEST_F(VodPlayerPageTest, OnlyTheMeetingsParticipantsGetThePlayer)
{
    for (const QByteArray session : {QByteArray(), QByteArray("stranger")}) {
        const HttpReply reply = Player(QStringLiteral("recordid=77&meetingid=1002"), session);
        EXPECT_EQ(reply.status, 403) << session.constData();
        EXPECT_FALSE(reply.body.contains("record-")) << session.constData();
    }
}

TEST_F(VodPlayerPageTest, ARecordingWithoutItsMediaSaysSoInsteadOfADeadPlayer)
{
    // The seeded "Product demo" before meetingd made its file: listed, but
    // a player would stand at 0:00.
    HttpReply reply = Player(QStringLiteral("recordid=2&meetingid=1002"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.contains("Product demo"));
    EXPECT_FALSE(reply.body.contains("<video")) << reply.body.constData();
    EXPECT_TRUE(reply.body.contains("holds no picture or sound")) << reply.body.constData();

    ASSERT_TRUE(PutMedia(2));
    reply = Player(QStringLiteral("recordid=2&meetingid=1002"));
    EXPECT_TRUE(reply.body.contains("src=\"/uploads/record-2.mp4?"));
    EXPECT_FALSE(reply.body.contains("holds no picture or sound"));
}

TEST_F(VodPlayerPageTest, TheSeededDemoRecordingIsOneWhoseMediaMeetingdMakes)
{
    const std::vector<DemoSeed::Recording> demo = DemoSeed::RecordingsWithMedia(m_database);
    ASSERT_EQ(demo.size(), 1u);
    EXPECT_EQ(demo[0].id, 2);
    EXPECT_EQ(demo[0].seconds, 5) << "as long as the list says";
    // A database whose recording 2 is no longer the seeded one keeps its own.
    ASSERT_TRUE(m_database.Exec(QStringLiteral("UPDATE records SET name = ? WHERE id = 2"), {QStringLiteral("Board")}));
    EXPECT_TRUE(DemoSeed::RecordingsWithMedia(m_database).empty());
}

TEST_F(VodPlayerPageTest, AnotherMeetingsRecordingAndMalformedIdsAreNotFound)
{
    const char* const queries[] = {
        "recordid=77&meetingid=1001",     // another meeting's recording
        "recordid=9999&meetingid=1002",   // no such recording
        "recordid=77",                    // no meeting
        "recordid=-77&meetingid=1002",    // negative
        "recordid=77x&meetingid=1002",    // not a number
        "recordid=77&meetingid=1002%20OR%201", // text after the number
        "recordid=99999999999999999999&meetingid=1002", // does not fit
    };
    for (const char* query : queries) {
        const HttpReply reply = Player(QString::fromLatin1(query));
        EXPECT_EQ(reply.status, 404) << query;
        EXPECT_FALSE(reply.body.contains("record-")) << query;
    }
}

TEST(VodPlayerPageLength, MinutesBelowAnHourHoursFromOne)
{
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {{0, "00:00"}, {59000, "00:59"}, {3599999, "59:59"}, {3600000, "01:00:00"}, {3723000, "01:02:03"},
                 {-5, "00:00"}};
    for (const auto& c : cases) EXPECT_EQ(VodPlayerPage::LengthText(c.ms).toStdString(), c.text) << c.ms;
}
