#pragma once
// Test hosts in a meeting of their own: each test starts a meetingd on free
// loopback ports with its database in a temporary folder, and hosts join it
// by the address the program is started with.

#include "MeetingdProcess.h"
#include "TestHostProcess.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The value under `key` of the host's newest state report.
inline QJsonValue HostState(TestHostProcess& host, const char* key)
{
    return host.Last(QStringLiteral("state")).value(QLatin1String(key));
}

class TestHostMeetingTest : public ::testing::Test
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

    // Meeting, name, role, from the messenger, account, number, serial.
    std::unique_ptr<TestHostProcess> StartHost(const char* name, int account, int meeting = 1001, int role = 0,
                                               int fromMessenger = 0)
    {
        const QString address = QStringLiteral("ivra://127.0.0.1:%1/%2/%3/%4/%5/%6/1/%7/")
                                    .arg(m_meetingd->HttpPort())
                                    .arg(meeting)
                                    .arg(QLatin1String(name))
                                    .arg(role)
                                    .arg(fromMessenger)
                                    .arg(account)
                                    .arg(meeting == 1001 ? 52013 : 52014);
        return std::make_unique<TestHostProcess>(address, m_dir.filePath(QLatin1String(name)));
    }

    // Both hosts are in with their ids, and the first takes the chair through
    // the apply-chairman dialog until the second sees him as chairman.
    static void JoinWithTheFirstInTheChair(TestHostProcess& chairman, TestHostProcess& other)
    {
        for (TestHostProcess* host : {&chairman, &other})
            ASSERT_TRUE(TestHostWaitUntil([&] { return host->RosterNames().size() == 2 && HostState(*host, "id").toDouble() != 0; }))
                << host->Transcript().toStdString();
        chairman.Send(R"({"step": "menu", "panel": "top", "command": 32945})");
        chairman.Send(R"({"step": "fill", "panel": "dialog", "id": 1055, "text": "chair123"})");
        chairman.Send(R"({"step": "press", "panel": "dialog", "id": 1060})");
        const double chairmanId = HostState(chairman, "id").toDouble();
        ASSERT_TRUE(TestHostWaitUntil([&] { return HostState(other, "chairmanID").toDouble() == chairmanId; }))
            << other.Transcript().toStdString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MeetingdProcess> m_meetingd;
};
