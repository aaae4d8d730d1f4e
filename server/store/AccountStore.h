#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class ServerDatabase;

// Accounts of the web service: the login check and what a login hands back.
class AccountStore {
public:
    explicit AccountStore(ServerDatabase& database) : m_database(database) {}

    // Account id for a user name and password, or 0 when refused. A company id
    // other than "www" must match the account's company.
    qint64 CheckLogin(const QString& userName, const QString& password, const QString& companyId);
    // The login result `LoginUser`; empty for an unknown account.
    QJsonObject LoginUser(qint64 accountId);
    // Messenger contacts of an account: [{nickname, userid}].
    QJsonArray ImContacts(qint64 accountId);
    qint64 AddAccount(const QString& userName, const QString& password, const QString& nickname,
        const QString& realName, const QString& companyId = QStringLiteral("www"));

private:
    ServerDatabase& m_database;
};
