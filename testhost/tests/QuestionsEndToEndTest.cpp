// Questions between real meeting windows, each its own tessaly_testhost
// process on one meetingd: asking, answering through the question dialog,
// and what each participant's questions page then shows.

#include "MeetingdProcess.h"
#include "TestHostProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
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
        ASSERT_TRUE(RunMeetingdSql(m_dir.filePath(QStringLiteral("meetingd.db")), QStringLiteral("UPDATE meetings SET chair_hash = ''")));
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

    // Selects the question's entry, then runs a page command on it; true once run.
    static bool Command(TestHostProcess& host, const QString& text, int command)
    {
        const size_t menus = host.Count(QStringLiteral("qa-menu"));
        host.Send(QStringLiteral(R"({"step": "qa-select", "text": "%1"})").arg(text).toUtf8().constData());
        if (!TestHostWaitUntil([&] { return host.Count(QStringLiteral("qa-menu")) > menus; }))
            return false;
        const size_t done = host.Count(QStringLiteral("done"));
        host.Send(QStringLiteral(R"({"step": "menu", "panel": "qa", "command": %1})").arg(command).toUtf8().constData());
        return TestHostWaitUntil([&] { return host.Count(QStringLiteral("done")) > done; });
    }
    static bool Shows(const TestHostProcess& host, const QString& text) { return !Entry(host, text).isEmpty(); }
    static bool Flag(const TestHostProcess& host, const QString& text, const char* key)
    {
        return Entry(host, text).value(QLatin1String(key)).toBool();
    }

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
    EXPECT_TRUE(TestHostWaitUntil([&] { return !Entry(*bea, question).isEmpty(); })) << "the asker sees the own question";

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

    // A picture of Bea's page with the answer under the question, beside the build's journeys.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../journeys/questions");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString picture = folder + QStringLiteral("/bea-page.png");
    QFile::remove(picture);
    const size_t done = bea->Count(QStringLiteral("done"));
    bea->Send(QStringLiteral(R"({"step": "grab", "panel": "qa", "text": "%1"})").arg(picture).toUtf8().constData());
    ASSERT_TRUE(TestHostWaitUntil([&] { return bea->Count(QStringLiteral("done")) > done; })) << bea->Transcript().toStdString();
    const QImage page(picture);
    ASSERT_FALSE(page.isNull());
    // The entry's three lines (header, question, answer) are drawn in dark text on the light page.
    int darkRows = 0;
    for (int y = 0; y < page.height(); ++y) {
        bool dark = false;
        for (int x = 0; x < page.width() && !dark; ++x)
            dark = qGray(page.pixel(x, y)) < 80;
        darkRows += dark ? 1 : 0;
    }
    EXPECT_GT(darkRows, 3 * 6) << "three lines of text";
}

// Meeting 1002 (the full presentation): questions reach the chairman, are
// pushed, marked, published, deleted and cleared, and every list follows; a
// late joiner sees only what a guest may.
TEST_F(QuestionsEndToEndTest, TheChairmansToolsReachEveryListInTheFullMeeting)
{
    auto test = StartHost("1002", "Test", 71, "52014", 1);
    ASSERT_TRUE(TestHostWaitUntil([&] { return Id(*test) != 0 && State(*test).value(QStringLiteral("chairmanID")).toDouble() == Id(*test); }))
        << test->Transcript().toStdString();
    auto bea = StartHost("1002", "Bea", 72, "52014");
    auto cid = StartHost("1002", "Cid", 73, "52014");
    const QStringList three = {QStringLiteral("Bea"), QStringLiteral("Cid"), QStringLiteral("Test")};
    ASSERT_TRUE(TestHostWaitUntil([&] { return test->RosterNames() == three && bea->RosterNames() == three && cid->RosterNames() == three; }));

    // Automatic push on (the full meeting's start): everybody gets it at once.
    const QString pushedAtOnce = QStringLiteral("Pushed at once?");
    bea->Send(R"({"step": "ask", "text": "Pushed at once?"})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return Shows(*test, pushedAtOnce) && Shows(*bea, pushedAtOnce) && Shows(*cid, pushedAtOnce); }))
        << bea->Transcript().toStdString();
    EXPECT_TRUE(Flag(*cid, pushedAtOnce, "pushed"));

    // Off: only the asker and the chairman see it until the chairman pushes it.
    // The chairman menu's item starts unmarked whatever the meeting's start
    // says, so its first choice may publish "on" again: chosen until it is off.
    // Each choice publishes the item; Bea's host reports it as a bus event.
    auto autoSendItems = [&] {
        size_t count = 0;
        bea->Has([&](const QJsonObject& e) {
            count += e.value(QStringLiteral("event")).toString() == QLatin1String("bus") &&
                     e.value(QStringLiteral("name")).toString() == QLatin1String("AutoSendProblemToActiveUser");
            return false;
        });
        return count;
    };
    for (int tries = 0; tries < 2 && State(*bea).value(QStringLiteral("autoSendQuestion")).toBool(true); ++tries) {
        const size_t before = autoSendItems();
        test->Send(R"({"step": "menu", "panel": "top", "command": 32929})");
        ASSERT_TRUE(TestHostWaitUntil([&] { return autoSendItems() > before; })) << bea->Transcript().toStdString();
        TestHostWaitUntil([&] { return !State(*bea).value(QStringLiteral("autoSendQuestion")).toBool(true); }, 8000);
    }
    ASSERT_FALSE(State(*bea).value(QStringLiteral("autoSendQuestion")).toBool(true));
    const QString held = QStringLiteral("Held back?");
    bea->Send(R"({"step": "ask", "text": "Held back?"})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return Shows(*test, held) && Shows(*bea, held); })) << test->Transcript().toStdString();
    EXPECT_FALSE(Flag(*test, held, "pushed"));
    ASSERT_TRUE(Command(*test, held, 32988)); // answered by voice
    ASSERT_TRUE(TestHostWaitUntil([&] { return Flag(*bea, held, "voice"); }));
    EXPECT_FALSE(Shows(*cid, held)) << "a guest sees no question that was not pushed";
    ASSERT_TRUE(Command(*test, held, 32981)); // push to the guests
    ASSERT_TRUE(TestHostWaitUntil([&] { return Shows(*cid, held) && Flag(*bea, held, "pushed"); })) << cid->Transcript().toStdString();
    EXPECT_TRUE(Flag(*test, held, "voice")) << "the push's echo keeps the voice mark";
    EXPECT_TRUE(Flag(*bea, held, "voice"));

    ASSERT_TRUE(Command(*test, held, 32980)); // publish
    ASSERT_TRUE(TestHostWaitUntil([&] { return Flag(*cid, held, "published") && Flag(*bea, held, "published"); }));

    // A question only the chairman and the asker see, then a late joiner.
    const QString unpushed = QStringLiteral("Never pushed?");
    bea->Send(R"({"step": "ask", "text": "Never pushed?"})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return Shows(*test, unpushed); }));
    auto dee = StartHost("1002", "Dee", 74, "52014");
    ASSERT_TRUE(TestHostWaitUntil([&] { return Shows(*dee, held) && Shows(*dee, pushedAtOnce); })) << dee->Transcript().toStdString();
    EXPECT_FALSE(Shows(*dee, unpushed));

    ASSERT_TRUE(Command(*test, pushedAtOnce, 32983)); // delete
    ASSERT_TRUE(TestHostWaitUntil([&] { return !Shows(*bea, pushedAtOnce) && !Shows(*cid, pushedAtOnce) && !Shows(*dee, pushedAtOnce); }));
    EXPECT_TRUE(Shows(*cid, held));

    const size_t done = test->Count(QStringLiteral("done"));
    test->Send(R"({"step": "press", "panel": "qa", "id": 1197})"); // clear all
    ASSERT_TRUE(TestHostWaitUntil([&] { return test->Count(QStringLiteral("done")) > done; }));
    for (TestHostProcess* host : {test.get(), bea.get(), cid.get(), dee.get()})
        EXPECT_TRUE(TestHostWaitUntil([&] { return State(*host).value(QStringLiteral("qaEntries")).toArray().isEmpty(); }))
            << host->Transcript().toStdString();
}

} // namespace
