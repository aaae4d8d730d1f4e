// The text of a received chat line is split into runs and pictures before it
// is shown; any text splits, and only pictures of the table come out.
#include "ChatMessageWalker.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString message = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ChatPictureTable pictures{{3, QStringLiteral("/pictures/3.gif")}, {1000, QStringLiteral("/pictures/1000.gif")}};
    for (const ChatMessagePiece& piece : ChatMessageWalker::Walk(message, pictures)) {
        if (piece.kind == ChatMessagePiece::Kind::Picture && !pictures.contains(piece.number))
            __builtin_trap();
        if (piece.kind == ChatMessagePiece::Kind::Text
            && (piece.text.isEmpty() || piece.text.contains(QChar::ObjectReplacementCharacter) || piece.text.contains(u'\r')))
            __builtin_trap();
    }
    return 0;
}
