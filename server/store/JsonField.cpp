/*
 * Reads JSON values that may hold a number or its text, falling back to empty text or 0 when
 * neither fits.
 */
#include "JsonField.h"

QString JsonField::Text(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return {};
}

qint64 JsonField::Number(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // A fraction is refused, not rounded: 2.5 becomes 2, differs, and gives 0.
        return number == static_cast<double>(static_cast<qint64>(number)) ? static_cast<qint64>(number) : 0;
    }
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    return ok ? number : 0;
}

qint64 JsonField::Id(const QJsonValue& value)
{
    const qint64 id = Number(value);
    return id > 0 ? id : 0;
}
