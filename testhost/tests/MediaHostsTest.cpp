// Test hosts in meetingd's meeting of product type 1: the chairman shares a
// media file from the media panel (the media client reports its length, the
// panel pauses and stops it), and plays the meeting's recording on the
// recorded-meeting page; every page follows, a late joiner's too, and only
// the chairman's start and stop count.

#include "MeetingdProcess.h"
#include "TestHostMeetingTest.h"
#include "TestHostProcess.h"

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Host = TestHostProcess;

class MediaHostsTest : public TestHostMeetingTest
{
protected:
    // Ann joins with Bea and takes the chair.
    void MeetWithAnnInTheChair()
    {
        ann = StartHost("Ann", 71, 1002);
        bea = StartHost("Bea", 72, 1002);
        ASSERT_NO_FATAL_FAILURE(JoinWithTheFirstInTheChair(*ann, *bea));
    }

    std::unique_ptr<Host> ann;
    std::unique_ptr<Host> bea;
};

TEST_F(MediaHostsTest, TheChairmansRecordingPlaysOnEveryPageAndStopsEverywhere)
{
    MeetWithAnnInTheChair();
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*ann, "vodRows").toInt() >= 1 && HostState(*bea, "vodRows").toInt() >= 1; }))
        << ann->Transcript().toStdString();

    // Bea is no chairman: her start link does nothing.
    bea->Send(R"({"step": "vod-start", "id": 0})");
    ann->Send(R"({"step": "vod-start", "id": 0})");
    const QString address = QStringLiteral("/static/flex/VODPlayer.swf?recordid=2&meetingid=1002");
    for (Host* host : {ann.get(), bea.get()})
        ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*host, "vod").toString().endsWith(address); }))
            << host->Transcript().toStdString();

    // A late joiner's page plays it from the replayed item.
    std::unique_ptr<Host> cy = StartHost("Cy", 73, 1002);
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*cy, "vod").toString().endsWith(address); }))
        << cy->Transcript().toStdString();
    EXPECT_TRUE(cy->Has([](const QJsonObject& event) {
        return event.value(QLatin1String("event")).toString() == QLatin1String("player")
               && event.value(QLatin1String("url")).toString().contains(QLatin1String("recordid=2"));
    }));

    // Bea's stop button is grey; Ann's stops it for everybody.
    bea->Send(R"({"step": "press", "panel": "vod", "id": 1071})");
    ann->Send(R"({"step": "press", "panel": "vod", "id": 1071})");
    for (Host* host : {ann.get(), bea.get(), cy.get()})
        ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*host, "vod").toString().isEmpty(); }))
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
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*ann, "mediaShown").toBool(); })) << ann->Transcript().toStdString();
    ann->Send(QStringLiteral(R"({"step": "media-open", "text": "%1"})").arg(video).toUtf8().constData());
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*ann, "mediaDuration").toInt() == 8; })) << ann->Transcript().toStdString();
    EXPECT_TRUE(HostState(*ann, "mediaPlaying").toBool());
    // The position moves with the polls.
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*ann, "mediaPosition").toString() != QLatin1String("00:00:00"); }))
        << ann->Transcript().toStdString();

    ann->Send(R"({"step": "press", "panel": "media", "id": 1070})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return !HostState(*ann, "mediaPlaying").toBool(); })) << ann->Transcript().toStdString();
    ann->Send(R"({"step": "press", "panel": "media", "id": 1070})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*ann, "mediaPlaying").toBool(); })) << ann->Transcript().toStdString();
    ann->Send(R"({"step": "press", "panel": "media", "id": 1071})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return !HostState(*ann, "mediaPlaying").toBool(); })) << ann->Transcript().toStdString();
    // Closing the menu item hides the panel again.
    ann->Send(R"({"step": "menu", "panel": "top", "command": 33005})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return !HostState(*ann, "mediaShown").toBool(); })) << ann->Transcript().toStdString();
}

} // namespace
