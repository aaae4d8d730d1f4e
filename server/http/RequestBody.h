#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

// The body of a web-service post: form fields "0", "1", ... in order, each the
// URL-escaped JSON text of one argument. The single-parameter form is the
// one-field case, so both forms give the argument list.
class RequestBody {
public:
    static constexpr int kMaxArguments = 64;

    static bool Parse(const QByteArray& body, QJsonArray* arguments, QString* error);
    // One JSON value of any kind (object, array, text, number, true, false, null).
    static bool ParseValue(const QByteArray& text, QJsonValue* value);
};
