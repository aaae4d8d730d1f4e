#pragma once
// Percent-escapes of meeting addresses and updater addresses.

#include <QByteArray>
#include <QString>

// Decodes "%hh" escapes (hexadecimal digits of either case) of UTF-8 bytes.
// A "%" without two hexadecimal digits after it stays as written; "+" stays
// "+". *escapes counts the decoded escapes.
QByteArray PercentDecode(const QByteArray& text, int* escapes = nullptr);

// UTF-8 of text with every byte escaped but letters, digits and "-._~".
QByteArray PercentEncode(const QString& text);
// The same, but "-" escaped as well, for fields joined by "-".
QByteArray PercentEncodeField(const QString& text);
