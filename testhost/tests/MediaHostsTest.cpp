// Test hosts in meetingd's meeting of product type 1: the chairman shares a
// media file from the media panel (the media client reports its length, the
// panel pauses and stops it), and plays the meeting's recording on the
// recorded-meeting page; every page follows, a late joiner's too, and only
// the chairman's start and stop count.

#include "MeetingdProcess.h"
#include "TestHostProcess.h"

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Host = TestHostProcess;

QJsonValue State(Host& host, const char* key)
{
    return host.Last(QStringLiteral("state")).value(QLatin1String(key));
}

class MediaHostsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestHostApp();
        ASSERT_TRUE(m_dir.isValid());
        m_meetingd = std::make_unique<MeetingdProcess>(m_dir.filePath(QStringLiteral("meetingd.db")));
        QString output;
        ASSERT_TRUE(m_meetingd->Start(&output)) << output.toStdString();
    }

    std::unique_ptr<Host> StartHost(const char* name, int account)
    {
        const QString address = QStringLiteral("ivra://127.0.0.1:%1/1002/%2/0/0/%3/1/52014/")
                                    .arg(m_meetingd->HttpPort())
                                    .arg(QLatin1String(name))
                                    .arg(account);
        return std::make_unique<Host>(address, m_dir.filePath(QLatin1String(name)));
    }

    // Ann joins with Bea and takes the chair.
    void MeetWithAnnInTheChair()
    {
        ann = StartHost("Ann", 71);
        bea = StartHost("Bea", 72);
        for (Host* host : {ann.get(), bea.get()})
            ASSERT_TRUE(TestHostWaitUntil([&] { return host->RosterNames().size() == 2 && State(*host, "id").toDouble() != 0; }))
                << host->Transcript().toStdString();
        ann->Send(R"({"step": "menu", "panel": "top", "command": 32945})");
        ann->Send(R"({"step": "fill", "panel": "dialog", "id": 1055, "text": "chair123"})");
        ann->Send(R"({"step": "press", "panel": "dialog", "id": 1060})");
        const double annId = State(*ann, "id").toDouble();
        ASSERT_TRUE(TestHostWaitUntil([&] { return State(*bea, "chairmanID").toDouble() == annId; }))
            << bea->Transcript().toStdString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MeetingdProcess> m_meetingd;
    std::unique_ptr<Host> ann;
    std::unique_ptr<Host> bea;
};

TEST_F(MediaHostsTest, TheChairmansRecordingPlaysOnEveryPageAndStopsEverywhere)
{
    MeetWithAnnInTheChair();
    ASSERT_TRUE(TestHostWaitUntil([&] { return State(*ann, "vodRows").toInt() >= 1 && State(*bea, "vodRows").toInt() >= 1; }))
        << ann->Transcript().toStdString();

    // Bea is no chairman: her start link does nothing.
    bea->Send(R"({"step": "vod-start", "id": 0})");
    ann->Send(R"({"step": "vod-start", "id": 0})");
    const QString address = QStringLiteral("/static/flex/VODPlayer.swf?recordid=2&meetingid=1002");
    for (Host* host : {ann.get(), bea.get()})
        ASSERT_TRUE(TestHostWaitUntil([&] { return State(*host, "vod").toString().endsWith(address); }))
            << host->Transcript().toStdString();

    // A late joiner's page plays it from the replayed item.
    std::unique_ptr<Host> cy = StartHost("Cy", 73);
    ASSERT_TRUE(TestHostWaitUntil([&] { return State(*cy, "vod").toString().endsWith(address); }))
        << cy->Transcript().toStdString();
    EXPECT_TRUE(cy->Has([](const QJsonObject& event) {
        return event.value(QLatin1String("event")).toString() == QLatin1String("player")
               && event.value(QLatin1String("url")).toString().contains(QLatin1String("recordid=2"));
    }));

    // Bea's stop button is grey; Ann's stops it for everybody.
    bea->Send(R"({"step": "press", "panel": "vod", "id": 1071})");
    ann->Send(R"({"step": "press", "panel": "vod", "id": 1071})");
    for (Host* host : {ann.get(), bea.get(), cy.get()})
        ASSERT_TRUE(TestHostWaitUntil([&] { return State(*host, "vod").toString().isEmpty(); }))
            << host->Transcript().toStdString();
    // Only Ann's start and stop went on the bus.
    int published = 0;
    bea->Has([&](const QJsonObject& event) {
        published += event.value(QLatin1String("event")).toString() == QLatin1String("bus")
                     && event.value(QLatin1String("name")).toString() == QLatin1String("VODPlayerMsg")
                     && event.value(QLatin1String("side")).toString() == QLatin1String("publish");
        return false;
    });
    EXPECT_EQ(published, 1);
}

TEST_F(MediaHostsTest, AFileSharedFromTheMediaPanelReportsItsLengthPausesAndStops)
{
    const QString video = m_dir.filePath(QStringLiteral("clip.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                            QStringLiteral("testsrc=s=160x120:r=10:d=8"), QStringLiteral("-c:v"),
                                            QStringLiteral("mpeg4"), video});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << "ffmpeg made no video";
    MeetWithAnnInTheChair();

    // The tools menu's item shows the panel; Open shares the file.
    ann->Send(R"({"step": "menu", "panel": "top", "command": 33005})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return State(*ann, "mediaShown").toBool(); })) << ann->Transcript().toStdString();
    ann->Send(QStringLiteral(R"({"step": "media-open", "text": "%1"})").arg(video).toUtf8().constData());
    ASSERT_TRUE(TestHostWaitUntil([&] { return State(*ann, "mediaDuration").toInt() == 8; })) << ann->Transcript().toStdString();
    EXPECT_TRUE(State(*ann, "mediaPlaying").toBool());
    // The position moves with the polls.
    ASSERT_TRUE(TestHostWaitUntil([&] { return State(*ann, "mediaPosition").toString() != QLatin1String("00:00:00"); }))
        << ann->Transcript().toStdString();

    ann->Send(R"({"step": "press", "panel": "media", "id": 1070})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return !State(*ann, "mediaPlaying").toBool(); })) << ann->Transcript().toStdString();
    ann->Send(R"({"step": "press", "panel": "media", "id": 1070})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return State(*ann, "mediaPlaying").toBool(); })) << ann->Transcript().toStdString();
    ann->Send(R"({"step": "press", "panel": "media", "id": 1071})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return !State(*ann, "mediaPlaying").toBool(); })) << ann->Transcript().toStdString();
    // Closing the menu item hides the panel again.
    ann->Send(R"({"step": "menu", "panel": "top", "command": 33005})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return !State(*ann, "mediaShown").toBool(); })) << ann->Transcript().toStdString();
}

} // namespace
