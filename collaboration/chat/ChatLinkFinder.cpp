#include "ChatLinkFinder.h"

#include <QRegularExpression>

namespace {

// Characters that end an address when they close it: sentence punctuation
// and closing brackets belong to the text around the link.
bool TrailingPunctuation(QChar c)
{
    static const QString kTrailing = QStringLiteral(".,;:!?)]}>'\"。，；：！？）」』");
    return kTrailing.contains(c);
}

// Every address holds "://" or "www." (any case); most lines hold neither
// and need not meet the pattern.
bool MayHoldLink(QStringView text)
{
    const auto is = [&](qsizetype at, char16_t lower) { return (text[at].unicode() | 0x20) == lower; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u':' && i + 2 < text.size() && text[i + 1] == u'/' && text[i + 2] == u'/')
            return true;
        if (text[i] == u'.' && i >= 3 && is(i - 1, u'w') && is(i - 2, u'w') && is(i - 3, u'w'))
            return true;
    }
    return false;
}

} // namespace

std::vector<ChatLink> ChatLinkFinder::Find(const QString& text)
{
    static const QRegularExpression kLink(QStringLiteral(R"((?:https?://|www\.)[^\s<>"\x{3000}]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    std::vector<ChatLink> links;
    if (!MayHoldLink(text))
        return links;
    auto matches = kLink.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        qsizetype length = match.capturedLength();
        const qsizetype start = match.capturedStart();
        while (length > 0 && TrailingPunctuation(text[start + length - 1]))
            --length;
        QString address = text.mid(start, length);
        const bool bare = address.startsWith(QStringLiteral("www."), Qt::CaseInsensitive);
        // "http://" or "www." alone is no address.
        if (length <= (bare ? 4 : address.indexOf(u':') + 3))
            continue;
        if (bare)
            address.prepend(QStringLiteral("http://"));
        links.push_back({start, length, address});
    }
    return links;
}
