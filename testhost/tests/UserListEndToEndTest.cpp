// The participant list among three real meeting windows on meetingd: what a
// non-chairman may do, the chairman's floor, control, hand-over and kick-out,
// and that meetingd relays a kick-out only from the chairman.

#include "TestHostProcess.h"

#include "MeetingdProcess.h"
#include "TestParticipant.h"
#include "TestTimeScale.h"

#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class UserListEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestHostApp();
        ASSERT_TRUE(m_dir.isValid());
        m_meetingd = std::make_unique<MeetingdProcess>(m_dir.filePath(QStringLiteral("meetingd.db")));
        QString output;
        ASSERT_TRUE(m_meetingd->Start(&output)) << output.toStdString();
        // Without a chair password the first self-claim takes the empty chair:
        // the host launched as chairman (role 1) does so at join.
        ASSERT_TRUE(RunMeetingdSql(m_dir.filePath(QStringLiteral("meetingd.db")), QStringLiteral("UPDATE meetings SET chair_hash = '' WHERE id = 1001")));
    }

    std::unique_ptr<TestHostProcess> StartHost(const char* name, int account, int role)
    {
        // Meeting, name, role, from the messenger, account, number, serial.
        const QString address = QStringLiteral("ivra://127.0.0.1:%1/1001/%2/%3/0/%4/1/52013/")
                                    .arg(m_meetingd->HttpPort())
                                    .arg(QLatin1String(name))
                                    .arg(role)
                                    .arg(account);
        return std::make_unique<TestHostProcess>(address, m_dir.filePath(QLatin1String(name)));
    }

    static double Id(TestHostProcess& host) { return host.Last(QStringLiteral("state")).value(QStringLiteral("id")).toDouble(); }
    // A participant's entry in the host's latest roster.
    static QJsonObject Entry(TestHostProcess& host, double id)
    {
        for (const QJsonValue& entry : host.Last(QStringLiteral("roster")).value(QStringLiteral("participants")).toArray())
            if (entry.toObject().value(QStringLiteral("id")).toDouble() == id)
                return entry.toObject();
        return {};
    }
    static bool EntryIs(TestHostProcess& host, double id, const char* key, int value)
    {
        return Entry(host, id).value(QLatin1String(key)).toInt(-1) == value;
    }
    // Selects the participant's row and returns the menu the host shows for it.
    static QJsonObject MenuFor(TestHostProcess& host, double id)
    {
        const size_t before = host.Count(QStringLiteral("user-menu"));
        host.Send(QStringLiteral(R"({"step": "select-user", "id": %1})").arg(id).toUtf8().constData());
        if (!TestHostWaitUntil([&] { return host.Count(QStringLiteral("user-menu")) > before; }))
            return {};
        return host.Last(QStringLiteral("user-menu"));
    }
    // Runs a menu command on the participant's row; true once the host ran it.
    static bool Command(TestHostProcess& host, double id, int command)
    {
        MenuFor(host, id);
        const size_t before = host.Count(QStringLiteral("done"));
        host.Send(QStringLiteral(R"({"step": "menu", "panel": "userlist", "command": %1})").arg(command).toUtf8().constData());
        return TestHostWaitUntil([&] { return host.Count(QStringLiteral("done")) > before; });
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MeetingdProcess> m_meetingd;
};

TEST_F(UserListEndToEndTest, TheChairmanGivesRightsHandsOverAndSendsAway)
{
    auto ann = StartHost("Ann", 61, 1);
    ASSERT_TRUE(TestHostWaitUntil([&] {
        return Id(*ann) != 0 && ann->Last(QStringLiteral("state")).value(QStringLiteral("chairmanID")).toDouble() == Id(*ann);
    })) << ann->Transcript().toStdString();
    auto bea = StartHost("Bea", 62, 0);
    auto cy = StartHost("Cy", 63, 0);
    TestHostProcess* hosts[] = {ann.get(), bea.get(), cy.get()};
    // The roster can arrive before the state that carries the host's own id.
    for (TestHostProcess* host : hosts)
        ASSERT_TRUE(TestHostWaitUntil([&] { return host->RosterNames().size() == 3 && Id(*host) != 0; }))
            << host->Transcript().toStdString();
    const double annId = Id(*ann);
    const double beaId = Id(*bea);
    const double cyId = Id(*cy);
    ASSERT_TRUE(TestHostWaitUntil([&] { return EntryIs(*bea, annId, "role", 1); })) << bea->Transcript().toStdString();

    // A non-chairman: on his own row only the settings.
    const QJsonObject own = MenuFor(*bea, beaId);
    ASSERT_TRUE(own.value(QStringLiteral("shown")).toBool()) << bea->Transcript().toStdString();
    EXPECT_EQ(own.value(QStringLiteral("enabled")).toArray(), QJsonArray{33030});
    const QJsonArray onOther = MenuFor(*bea, cyId).value(QStringLiteral("enabled")).toArray();
    EXPECT_FALSE(onOther.contains(33030)) << "another's settings";
    EXPECT_FALSE(onOther.contains(32860)) << "another's kick-out";

    // The chairman gives Bea the floor; everybody sees it.
    ASSERT_TRUE(Command(*ann, beaId, 33027));
    for (TestHostProcess* host : hosts)
        ASSERT_TRUE(TestHostWaitUntil([&] { return EntryIs(*host, beaId, "floor", 1); })) << host->Transcript().toStdString();
    EXPECT_TRUE(MenuFor(*ann, beaId).value(QStringLiteral("checked")).toArray().contains(33027));

    // Control to Bea, then to Cy: the holder loses it first.
    ASSERT_TRUE(Command(*ann, beaId, 33026));
    for (TestHostProcess* host : hosts)
        ASSERT_TRUE(TestHostWaitUntil([&] { return EntryIs(*host, beaId, "control", 1); })) << host->Transcript().toStdString();
    ASSERT_TRUE(Command(*ann, cyId, 33026));
    for (TestHostProcess* host : hosts) {
        ASSERT_TRUE(TestHostWaitUntil([&] { return EntryIs(*host, cyId, "control", 1) && EntryIs(*host, beaId, "control", 0); }))
            << host->Transcript().toStdString();
    }

    // A participant who never joined through a window is the kick-out target.
    const auto port = static_cast<uint16_t>(ann->Last(QStringLiteral("state")).value(QStringLiteral("mediaPort")).toString().toUInt());
    TestParticipant dee(port, "1001", "Dee", 0);
    ASSERT_TRUE(dee.ConnectAndJoin());
    ASSERT_TRUE(TestHostWaitUntil([&] { return bea->RosterNames().size() == 4 && ann->RosterNames().size() == 4; }));
    ASSERT_TRUE(Command(*bea, dee.Id(), 32860));
    EXPECT_FALSE(dee.Receives("ClientFunc_ChairmanKickOut", 1500)) << "relayed from a non-chairman";
    ASSERT_TRUE(Command(*ann, dee.Id(), 32860));
    RtmpCommand kick;
    ASSERT_TRUE(dee.WaitFor("ClientFunc_ChairmanKickOut", kick, 20000)) << ann->Transcript().toStdString();
    EXPECT_EQ(kick.arguments[0].AsUInt(), static_cast<uint32_t>(annId));
    EXPECT_EQ(kick.arguments[1].AsInt(), 1);

    // The chair goes to Bea.
    ASSERT_TRUE(Command(*ann, beaId, 32859));
    for (TestHostProcess* host : hosts) {
        ASSERT_TRUE(TestHostWaitUntil([&] {
            return host->Last(QStringLiteral("state")).value(QStringLiteral("chairmanID")).toDouble() == beaId;
        })) << host->Transcript().toStdString();
    }
    EXPECT_TRUE(MenuFor(*bea, cyId).value(QStringLiteral("enabled")).toArray().contains(32860));

    for (TestHostProcess* host : hosts) {
        host->Send(R"({"step": "leave"})");
        ASSERT_TRUE(host->Process().waitForFinished(TestTimeScale::Ms(30000)));
    }
}

} // namespace
