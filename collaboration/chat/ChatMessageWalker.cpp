/*
 * Cuts a message at its placeholders in one pass from left to right. Walk looks for an opening
 * marker and the next closing one, passes the text before them to AddText, and looks the number
 * between them up in the picture table. AddText cleans each run and joins it to a preceding text
 * piece, so a dropped placeholder leaves no seam.
 */
#include "ChatMessageWalker.h"

#include <algorithm>

namespace {

// Reads the number between the markers as the sender's integer reader does:
// blanks and a sign, then digits; saturating so a long digit run cannot wrap
// onto a small picture number.
int64_t PlaceholderNumber(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace())
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    int64_t value = 0;
    // Far above kMaxPictureNumber, yet low enough that ten times it plus a digit still fits 64
    // bits.
    constexpr int64_t kCeiling = int64_t{1} << 40;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
        value = std::min(kCeiling, value * 10 + (text[at].unicode() - u'0'));
    // Text without digits gives 0 and "12ab" gives 12, since reading stops at the first other
    // character.
    return negative ? -value : value;
}

} // namespace

const QString& ChatMessageWalker::OpenMarker()
{
    static const QString marker = QStringLiteral("$*124&@");
    return marker;
}

const QString& ChatMessageWalker::CloseMarker()
{
    static const QString marker = QStringLiteral("$*421&@");
    return marker;
}

QString ChatMessageWalker::Placeholder(uint32_t number)
{
    return OpenMarker() + QString::number(number) + CloseMarker();
}

void ChatMessageWalker::AddText(std::vector<ChatMessagePiece>& pieces, QStringView text)
{
    QString clean;
    const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\r' || c == QChar::ObjectReplacementCharacter || c == QChar::Null;
    });
    if (plain) {
        // Most text needs no cleaning and is taken whole.
        clean = text.toString();
    } else {
        clean.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'\r') {
                // "\r\n" and a lone "\r" both end a line.
                if (i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                clean.append(u'\n');
            } else if (c == QChar::ObjectReplacementCharacter || c == QChar::Null) {
                // Only the box itself places objects; a peer's text cannot.
                continue;
            } else {
                clean.append(c);
            }
        }
    }
    if (clean.isEmpty())
        return;
    // With picture 9999 dropped for being over the limit, the runs "a" and "b" around it become
    // the single piece "ab".
    if (!pieces.empty() && pieces.back().kind == ChatMessagePiece::Kind::Text)
        pieces.back().text += clean;
    else
        pieces.push_back({ChatMessagePiece::Kind::Text, clean, 0});
}

std::vector<ChatMessagePiece> ChatMessageWalker::Walk(const QString& message, const ChatPictureTable& pictures)
{
    std::vector<ChatMessagePiece> pieces;
    const QStringView text(message);
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype open = text.indexOf(OpenMarker(), position);
        const qsizetype numberStart = open < 0 ? -1 : open + OpenMarker().size();
        const qsizetype close = open < 0 ? -1 : text.indexOf(CloseMarker(), numberStart);
        // Also reached when no opening marker is left; the rest of the message, including an
        // unclosed marker, is text.
        if (close < 0) {
            AddText(pieces, text.mid(position));
            break;
        }
        AddText(pieces, text.mid(position, open - position));
        const int64_t number = PlaceholderNumber(text.mid(numberStart, close - numberStart));
        // Checked before the cast, which would turn a negative or very large number into some
        // other picture's key.
        if (number >= 0 && number <= kMaxPictureNumber) {
            const auto found = pictures.find(static_cast<uint32_t>(number));
            if (found != pictures.end())
                pieces.push_back({ChatMessagePiece::Kind::Picture, found->second, found->first});
        }
        // Continues past the closing marker whether or not a picture was added, which makes an
        // unknown placeholder vanish.
        position = close + CloseMarker().size();
    }
    return pieces;
}
