#pragma once

#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <span>

#include "WalCheckpointer.h"

// How a column of a result row becomes a member of a JSON reply record.
struct JsonColumn {
    enum Kind { Text, Integer, IntegerAsText, Boolean };
    const char* key;
    Kind kind;
};

// The meeting server's one SQLite database: opened, migrated to the current
// schema on start, shared by the web service and the media application.
class ServerDatabase {
public:
    static constexpr int kSchemaVersion = 3;

    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // Opens (creating when absent) and migrates. False with a message on error.
    bool Open(const QString& path, QString* error);
    void Close();
    // True when Open created the schema, i.e. the file held no schema before.
    bool IsNew() const { return m_bNew; }
    QSqlDatabase& Db() { return m_db; }

    // Prepares `sql`, binds the values in order and runs it; every statement of
    // the server goes through here, so outside input never becomes SQL text.
    bool Run(QSqlQuery& query, const QString& sql, std::initializer_list<QVariant> values);
    // One statement whose first column of the first row is wanted; `fallback` when no row.
    QVariant Scalar(const QString& sql, std::initializer_list<QVariant> values, const QVariant& fallback = {});
    // Runs a statement and returns the new row id, or -1 on failure.
    qint64 Insert(const QString& sql, std::initializer_list<QVariant> values);
    bool Exec(const QString& sql, std::initializer_list<QVariant> values);
    // One JSON object per result row, column i under columns[i]; empty on failure.
    QJsonArray JsonRows(const QString& sql, std::initializer_list<QVariant> values, std::span<const JsonColumn> columns);

private:
    bool Migrate(QString* error);

    QString m_connectionName;
    QSqlDatabase m_db;
    std::shared_ptr<WalCheckpointer> m_checkpointer;
    bool m_bNew = false;
};
