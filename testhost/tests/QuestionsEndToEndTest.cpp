// Questions between real meeting windows, each its own tessaly_testhost
// process on one meetingd: asking, answering through the question dialog,
// and what each participant's questions page then shows.

#include "MeetingdProcess.h"
#include "TestHostProcess.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class QuestionsEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestHostApp();
        ASSERT_TRUE(m_dir.isValid());
        m_meetingd = std::make_unique<MeetingdProcess>(m_dir.filePath(QStringLiteral("meetingd.db")));
        QString output;
        ASSERT_TRUE(m_meetingd->Start(&output)) << output.toStdString();
        // Without a chair password the host launched as chairman (role 1)
        // takes the empty chair at join.
        const QString connection = QStringLiteral("chair");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(m_dir.filePath(QStringLiteral("meetingd.db")));
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(QStringLiteral("UPDATE meetings SET chair_hash = ''")));
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }

    // Meeting, name, role, from the messenger, account, number, serial.
    std::unique_ptr<TestHostProcess> StartHost(const char* meeting, const char* name, int account, const char* serial,
                                               int role = 0)
    {
        const QString address = QStringLiteral("ivra://127.0.0.1:%1/%2/%3/%4/0/%5/1/%6/")
                                    .arg(m_meetingd->HttpPort())
                                    .arg(QLatin1String(meeting), QLatin1String(name))
                                    .arg(role)
                                    .arg(account)
                                    .arg(QLatin1String(serial));
        return std::make_unique<TestHostProcess>(address, m_dir.filePath(QLatin1String(name)));
    }

    static QJsonObject State(const TestHostProcess& host) { return host.Last(QStringLiteral("state")); }
    // The page's entry of that question; empty when it shows none.
    static QJsonObject Entry(const TestHostProcess& host, const QString& text)
    {
        for (const QJsonValue& entry : State(host).value(QStringLiteral("qaEntries")).toArray()) {
            if (entry.toObject().value(QStringLiteral("text")).toString() == text)
                return entry.toObject();
        }
        return {};
    }
    static uint32_t Id(const TestHostProcess& host) { return static_cast<uint32_t>(State(host).value(QStringLiteral("id")).toDouble()); }

    QTemporaryDir m_dir;
    std::unique_ptr<MeetingdProcess> m_meetingd;
};

TEST_F(QuestionsEndToEndTest, TheChairmanAnswersThroughTheDialogAndTheAskerSeesTheAnswer)
{
    auto ann = StartHost("1001", "Ann", 61, "52013", 1);
    ASSERT_TRUE(TestHostWaitUntil([&] { return Id(*ann) != 0 && State(*ann).value(QStringLiteral("chairmanID")).toDouble() == Id(*ann); }))
        << ann->Transcript().toStdString();
    auto bea = StartHost("1001", "Bea", 62, "52013");
    const QStringList both = {QStringLiteral("Ann"), QStringLiteral("Bea")};
    ASSERT_TRUE(TestHostWaitUntil([&] { return ann->RosterNames() == both && bea->RosterNames() == both; }))
        << bea->Transcript().toStdString();

    const QString question = QStringLiteral("Is the room booked until six?");
    bea->Send(R"({"step": "ask", "text": "Is the room booked until six?"})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return !Entry(*ann, question).isEmpty(); })) << ann->Transcript().toStdString();
    EXPECT_FALSE(Entry(*ann, question).value(QStringLiteral("answered")).toBool());
    EXPECT_FALSE(Entry(*bea, question).isEmpty()) << "the asker sees the own question";

    ann->Send(R"({"step": "qa-select", "text": "Is the room booked until six?"})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return !ann->Last(QStringLiteral("qa-menu")).isEmpty(); }));
    EXPECT_TRUE(ann->Last(QStringLiteral("qa-menu")).value(QStringLiteral("enabled")).toArray().contains(32979));
    ann->Send(R"({"step": "menu", "panel": "qa", "command": 32979})");
    ASSERT_TRUE(TestHostWaitUntil([&] {
        return ann->Has([](const QJsonObject& e) { return e.value(QStringLiteral("template")).toInt() == 158; });
    })) << ann->Transcript().toStdString();
    ann->Send(R"({"step": "fill", "panel": "dialog", "id": 1200, "text": "Yes, until six."})");
    ann->Send(R"({"step": "press", "panel": "dialog", "id": 1201})");

    const QJsonArray expected{QStringLiteral("<Ann> : Yes, until six.")};
    ASSERT_TRUE(TestHostWaitUntil([&] { return Entry(*bea, question).value(QStringLiteral("answers")).toArray() == expected; }))
        << bea->Transcript().toStdString();
    EXPECT_TRUE(Entry(*bea, question).value(QStringLiteral("answered")).toBool());
    ASSERT_TRUE(TestHostWaitUntil([&] { return Entry(*ann, question).value(QStringLiteral("answers")).toArray() == expected; }));
    EXPECT_EQ(State(*bea).value(QStringLiteral("qaEntries")).toArray().size(), 1) << "answered once, shown once";
}

} // namespace
