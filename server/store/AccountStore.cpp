/*
 * Reads and adds rows of the accounts table through a ServerDatabase it only refers to. A login
 * takes three steps: FindLogin fetches the record, the caller checks the password against its
 * hash, and AcceptedAccount turns both into an account id. LoginUser then builds the reply for
 * that id.
 */
#include "AccountStore.h"

#include "PasswordHash.h"
#include "ServerDatabase.h"

AccountStore::LoginRecord AccountStore::FindLogin(const QString& userName)
{
    QSqlQuery query(m_database.Db());
    if (!m_database.Run(query, QStringLiteral("SELECT id, password_hash, companyid FROM accounts WHERE username = ?"), {userName})
        || !query.next())
        return {};
    return {query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString()};
}

qint64 AccountStore::AcceptedAccount(const LoginRecord& record, bool passwordMatches, const QString& companyId)
{
    // Id 0 is what FindLogin returns for an unknown name or a failed query, so such a record is
    // refused even if passwordMatches is true.
    if (record.id == 0 || !passwordMatches)
        return 0;
    // For an account of company "acme", the ids "www" and "acme" pass and "other" yields 0.
    if (companyId != QLatin1String("www") && companyId != record.companyId)
        return 0;
    return record.id;
}

QJsonObject AccountStore::LoginUser(qint64 accountId)
{
    QSqlQuery query(m_database.Db());
    if (!m_database.Run(query,
            QStringLiteral("SELECT id, nickname, realname, deptid, manageroleid, parentdept, companyid FROM accounts WHERE id = ?"),
            {accountId})
        || !query.next())
        return {};
    return QJsonObject{
        {QStringLiteral("userid"), QString::number(query.value(0).toLongLong())},
        {QStringLiteral("nickname"), query.value(1).toString()},
        {QStringLiteral("realname"), query.value(2).toString()},
        {QStringLiteral("deptid"), query.value(3).toInt()},
        {QStringLiteral("manageroleid"), query.value(4).toInt()},
        {QStringLiteral("parentdept"), query.value(5).toInt()},
        {QStringLiteral("companyid"), query.value(6).toString()},
    };
}

QJsonArray AccountStore::ImContacts(qint64 accountId)
{
    static constexpr JsonColumn kColumns[] = {{"userid", JsonColumn::IntegerAsText}, {"nickname", JsonColumn::Text}};
    // The inner join drops contacts that have no account row.
    return m_database.JsonRows(
        QStringLiteral("SELECT a.id, a.nickname FROM im_contacts c JOIN accounts a ON a.id = c.contact_id"
                       " WHERE c.account_id = ? ORDER BY a.id"),
        {accountId}, kColumns);
}

qint64 AccountStore::AddAccount(const QString& userName, const QString& password, const QString& nickname,
    const QString& realName, const QString& companyId)
{
    // The hash is made from the password's UTF-8 bytes, so a check must encode the typed password
    // the same way.
    return m_database.Insert(
        QStringLiteral("INSERT INTO accounts (username, password_hash, nickname, realname, companyid) VALUES (?, ?, ?, ?, ?)"),
        {userName, PasswordHash::Make(password.toUtf8()), nickname, realName, companyId});
}
