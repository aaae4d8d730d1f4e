// The roll call and the messenger invitation between test hosts on one
// meetingd: the chairman calls the roll, one attendee reports while the
// other lets the time run out, and the countdown holds no later item; a
// participant started from the messenger hands two chosen contacts to a
// messenger listening in its runtime folder, one line each, in order.

#include "MeetingdProcess.h"
#include "TestHostMeetingTest.h"
#include "TestHostProcess.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Host = TestHostProcess;

class CallsHostsTest : public TestHostMeetingTest
{
protected:
    static bool Joined(Host& host, int participants)
    {
        return TestHostWaitUntil([&] { return host.RosterNames().size() == participants && HostState(host, "id").toDouble() != 0; });
    }

    static void TakeChair(Host& host)
    {
        host.Send(R"({"step": "menu", "panel": "top", "command": 32945})");
        host.Send(R"({"step": "fill", "panel": "dialog", "id": 1055, "text": "chair123"})");
        host.Send(R"({"step": "press", "panel": "dialog", "id": 1060})");
    }

};

TEST_F(CallsHostsTest, OneReportsOneLetsTheTimeRunOutAndTheCountdownHoldsNothing)
{
    std::unique_ptr<Host> ann = StartHost("Ann", 61);
    std::unique_ptr<Host> bea = StartHost("Bea", 62);
    std::unique_ptr<Host> cy = StartHost("Cy", 63);
    for (Host* host : {ann.get(), bea.get(), cy.get()})
        ASSERT_TRUE(Joined(*host, 3)) << host->Transcript().toStdString();
    TakeChair(*ann);
    const double annId = HostState(*ann, "id").toDouble();
    for (Host* host : {bea.get(), cy.get()})
        ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*host, "chairmanID").toDouble() == annId; })) << host->Transcript().toStdString();

    // A reply time the timer cannot hold is refused and the set-up stays open.
    ann->Send(R"({"step": "menu", "panel": "top", "command": 32937})");
    ann->Send(R"({"step": "fill", "panel": "dialog", "id": 1107, "text": "3601"})");
    ann->Send(R"({"step": "press", "panel": "dialog", "id": 1})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return ann->Count(QStringLiteral("messagebox")) == 1; })) << ann->Transcript().toStdString();
    ann->Send(R"({"step": "fill", "panel": "dialog", "id": 1107, "text": "6"})");
    ann->Send(R"({"step": "press", "panel": "dialog", "id": 1})");
    for (Host* host : {bea.get(), cy.get()})
        ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*host, "rollCallOpen").toBool(); })) << host->Transcript().toStdString();
    EXPECT_FALSE(HostState(*ann, "rollCallOpen").toBool()) << "the chairman's own call opens no countdown";

    // While Bea's countdown is open, the room lock still reaches her.
    ann->Send(R"({"step": "menu", "panel": "top", "command": 32887})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*bea, "roomLocked").toBool(); })) << bea->Transcript().toStdString();
    EXPECT_TRUE(HostState(*bea, "rollCallOpen").toBool());
    bea->Send(R"({"step": "press", "panel": "countdown", "id": 1})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return !HostState(*bea, "rollCallOpen").toBool(); })) << bea->Transcript().toStdString();

    // Cy's window closes by itself; Ann's result lists who reported.
    ASSERT_TRUE(TestHostWaitUntil([&] { return !HostState(*cy, "rollCallOpen").toBool(); }, 20000)) << cy->Transcript().toStdString();
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*ann, "rollCallRows").toArray().size() == 3; }, 20000))
        << ann->Transcript().toStdString();
    QStringList reported;
    QStringList silent;
    for (const QJsonValue& row : HostState(*ann, "rollCallRows").toArray()) {
        const QStringList cells = row.toString().split(u'|');
        const bool answered = cells.value(1) == QStringLiteral("Present");
        (answered ? reported : silent) << cells.value(0);
    }
    EXPECT_TRUE(reported.contains(QStringLiteral("Ann")) && reported.contains(QStringLiteral("Bea"))) << reported.join(u',').toStdString();
    EXPECT_EQ(silent, QStringList{QStringLiteral("Cy")});
    // None of the three accounts is invited to the demo meeting.
    EXPECT_EQ(HostState(*ann, "rollCallCounts").toString(), QStringLiteral("0,2"));
}

TEST_F(CallsHostsTest, MessengerParticipantHandsEachChosenContactToTheOwnMessenger)
{
    // The host's runtime folder is the test's: the messenger listens there.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QLocalServer messenger;
    ASSERT_TRUE(messenger.listen(runtime.filePath(QStringLiteral("tessaly-messenger")))) << messenger.errorString().toStdString();
    QByteArray received;
    QObject::connect(&messenger, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = messenger.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, [&received, socket] { received += socket->readAll(); });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            received += socket->readAll();
        }
    });

    std::unique_ptr<Host> dan = StartHost("Dan", 9, 1001, 0, 1);
    qputenv("XDG_RUNTIME_DIR", previous);
    ASSERT_TRUE(Joined(*dan, 1)) << dan->Transcript().toStdString();
    // A guest of meetingd is offered the meeting's invited accounts.
    ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(*dan, "imContacts").toInt() == 3; })) << dan->Transcript().toStdString();
    dan->Send(R"({"step": "menu", "panel": "top", "command": 32954})");
    dan->Send(R"({"step": "fill", "panel": "dialog", "id": 1249, "text": "Bob"})");
    dan->Send(R"({"step": "press", "panel": "dialog", "id": 1251})");
    dan->Send(R"({"step": "fill", "panel": "dialog", "id": 1249, "text": "Alice"})");
    dan->Send(R"({"step": "press", "panel": "dialog", "id": 1251})");
    dan->Send(R"({"step": "press", "panel": "dialog", "id": 1})");
    ASSERT_TRUE(TestHostWaitUntil([&] { return received.count('\n') >= 2; })) << dan->Transcript().toStdString();
    // The chosen list is sorted by name: Alice (account 2) before Bob (3).
    EXPECT_EQ(received, QByteArray("MY_IPC_MESSAGE 2 0\nMY_IPC_MESSAGE 3 0\n"));
}

} // namespace
