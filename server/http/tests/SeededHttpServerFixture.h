#pragma once
// meetingd's HTTP server on a free loopback port over a fresh database that
// holds the demo seed, and a blocking GET of it.

#include "MeetingHttpServer.h"
#include "ServerDatabase.h"
#include "ServerOptions.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

struct HttpReply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray policy; // Content-Security-Policy
};

class SeededHttpServerFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // `pathAndQuery` of the server, with an Accept-Language and a Cookie header when given.
    HttpReply Get(const QString& pathAndQuery, const QByteArray& language = {}, const QByteArray& cookie = {});

    QTemporaryDir m_dir;
    ServerDatabase m_database;
    ServerOptions m_options;
    std::unique_ptr<MeetingHttpServer> m_server;
    quint16 m_port = 0;
    QNetworkAccessManager m_network;
};
