#pragma once

#include <QJsonValue>
#include <QString>

// Reading the values the client sends, which carry numbers either as JSON
// numbers or as decimal text.
class JsonField {
public:
    // Text of a string, or the decimal form of a whole number; empty otherwise.
    static QString Text(const QJsonValue& value);
    // A whole number or decimal text; 0 for anything else.
    static qint64 Number(const QJsonValue& value);
    // A positive id; 0 for anything else.
    static qint64 Id(const QJsonValue& value);
};
