#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class ServerDatabase;

// Accounts of the web service: the login check and what a login hands back.
class AccountStore {
public:
    explicit AccountStore(ServerDatabase& database) : m_database(database) {}

    // What a login is checked against: the account's id, stored password
    // hash and company; id 0 and no hash for an unknown name. The password
    // itself is checked apart (PasswordHash::Verify, off the event loop).
    struct LoginRecord {
        qint64 id = 0;
        QString passwordHash;
        QString companyId;
    };
    LoginRecord FindLogin(const QString& userName);
    // The account a login opens, or 0 when refused: the password matched and
    // a company id other than "www" is the account's.
    static qint64 AcceptedAccount(const LoginRecord& record, bool passwordMatches, const QString& companyId);
    // The login result `LoginUser`; empty for an unknown account.
    QJsonObject LoginUser(qint64 accountId);
    // Messenger contacts of an account: [{nickname, userid}].
    QJsonArray ImContacts(qint64 accountId);
    qint64 AddAccount(const QString& userName, const QString& password, const QString& nickname,
        const QString& realName, const QString& companyId = QStringLiteral("www"));

private:
    ServerDatabase& m_database;
};
