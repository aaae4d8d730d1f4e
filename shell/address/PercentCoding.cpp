/*
 * Converts between text and percent-escaped UTF-8 bytes; decoding leaves it to the caller to check
 * that the bytes are valid UTF-8.
 */
#include "PercentCoding.h"

namespace {
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

QByteArray PercentDecode(const QByteArray& text, int* escapes)
{
    QByteArray out;
    out.reserve(text.size());
    int decoded = 0;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        // Both digits must lie inside the text: in "A%4" the "%" is copied unchanged.
        if (text[i] == '%' && i + 2 < length) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.append(static_cast<char>(high * 16 + low));
                ++decoded;
                i += 2;
                continue;
            }
        }
        out.append(text[i]);
    }
    if (escapes)
        *escapes = decoded;
    return out;
}

QByteArray PercentEncode(const QString& text)
{
    return text.toUtf8().toPercentEncoding();
}

QByteArray PercentEncodeField(const QString& text)
{
    // toPercentEncoding leaves "-" alone unless it is listed here: "2.1-beta" becomes
    // "2.1%2Dbeta".
    return text.toUtf8().toPercentEncoding(QByteArray(), "-");
}
