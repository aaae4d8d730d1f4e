#include "RequestBody.h"

#include <QJsonDocument>
#include <QUrl>

bool RequestBody::ParseValue(const QByteArray& text, QJsonValue* value)
{
    // QJsonDocument takes only an object or array at the top, so the value is
    // wrapped; exactly one element must come back, or "1,2" would pass as two.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return false;
    *value = document.array().at(0);
    return true;
}

bool RequestBody::Parse(const QByteArray& body, QJsonArray* arguments, QString* error)
{
    *arguments = QJsonArray();
    if (body.isEmpty())
        return true;
    const QList<QByteArray> fields = body.split('&');
    if (fields.size() > kMaxArguments) {
        *error = QStringLiteral("too many arguments");
        return false;
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QByteArray& field = fields[i];
        const qsizetype equals = field.indexOf('=');
        if (equals < 0 || field.left(equals) != QByteArray::number(i)) {
            *error = QStringLiteral("argument %1 is not the field \"%1=\"").arg(i);
            return false;
        }
        // Form encoding may carry a space as "+"; the client escapes "+" itself.
        QByteArray escaped = field.mid(equals + 1);
        escaped.replace('+', ' ');
        QJsonValue value;
        if (!ParseValue(QByteArray::fromPercentEncoding(escaped), &value)) {
            *error = QStringLiteral("argument %1 is not JSON").arg(i);
            return false;
        }
        arguments->append(value);
    }
    return true;
}
