// Two test hosts in meeting 1001 on one meetingd: a line typed in a chosen
// format reaches the other in that format; a file shared by one is listed by
// the other, downloads byte for byte, and leaves the list when its owner
// deletes it.

#include "MeetingdProcess.h"
#include "TestHostMeetingTest.h"
#include "TestHostProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Host = TestHostProcess;

class ChatFilesHostsTest : public TestHostMeetingTest
{
protected:
};

TEST_F(ChatFilesHostsTest, AFormattedLineAndASharedFileReachTheOther)
{
    auto ann = StartHost("Ann", 71);
    auto bea = StartHost("Bea", 72);
    for (Host* host : {ann.get(), bea.get()})
        ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*host, "rows").toInt() == 2; }, 60000))
            << host->Transcript().toStdString();

    // Bold red 12 points, as the font and colour dialogs would choose them.
    ann->Send(R"({"step": "format", "text": "#ff0000", "value": {"bold": true, "points": 12}})");
    ann->Send(R"({"step": "fill", "panel": "exchange", "id": 1008, "text": "bold and red"})");
    ann->Send(R"({"step": "press", "panel": "exchange", "id": 1040})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*bea, "lastChat").toString() == QStringLiteral("Ann: bold and red"); }))
        << bea->Transcript().toStdString();
    EXPECT_EQ(HostState(*bea, "lastChatFormat").toString(), QStringLiteral("bold #ff0000 12"));

    // Ann shares a file; the receivers dialog is answered with everybody ticked.
    const QString shared = m_dir.filePath(QStringLiteral("agenda.bin"));
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.append(static_cast<char>((i * 131) & 0xFF));
    {
        QFile file(shared);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    ann->Send(QStringLiteral(R"({"step": "upload", "text": "%1"})").arg(shared).toUtf8().constData());
    ASSERT_TRUE(TestHostWaitUntil([&] { return !ann->Last(QStringLiteral("done")).isEmpty(); }));
    // The receivers dialog opens after the step's reply: answer it once it is there.
    ASSERT_TRUE(TestHostWaitUntil([&] { return !ann->Last(QStringLiteral("dialog")).isEmpty(); }))
        << ann->Transcript().toStdString();
    ann->Send(R"({"step": "end-dialog", "result": 1})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*bea, "fileRows").toArray().size() == 1; }, 60000))
        << ann->Transcript().toStdString() << bea->Transcript().toStdString();
    EXPECT_TRUE(HostState(*bea, "fileRows").toArray()[0].toString().startsWith(QStringLiteral("agenda.bin|")));

    const QString saved = m_dir.filePath(QStringLiteral("saved.bin"));
    bea->Send(QStringLiteral(R"({"step": "download", "id": 0, "text": "%1"})").arg(saved).toUtf8().constData());
    ASSERT_TRUE(TestHostWaitUntil([&] {
        QFile file(saved);
        return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
    }, 60000)) << bea->Transcript().toStdString();

    // Ann deletes her upload: it leaves Bea's list.
    ann->Send(R"({"step": "delete-upload", "id": 0})");
    EXPECT_TRUE(TestHostWaitUntil([&] { return HostState(*bea, "fileRows").toArray().isEmpty(); }, 30000))
        << bea->Transcript().toStdString();
}

} // namespace
