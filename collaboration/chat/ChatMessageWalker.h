#pragma once
// Splits the text of a received chat line into runs of text and the
// pictures its placeholders name ("$*124&@" number "$*421&@"). A placeholder
// shows a picture only when its number is at most 1000 and in the table;
// any other placeholder disappears. A marker without its closing marker
// shows as the text it is.

#include "ChatPictureTable.h"

#include <QString>

#include <vector>

struct ChatMessagePiece
{
    enum class Kind { Text, Picture };
    Kind kind = Kind::Text;
    // The text (line breaks as "\n"), or the picture's file.
    QString text;
    uint32_t number = 0;
};

class ChatMessageWalker
{
public:
    static constexpr uint32_t kMaxPictureNumber = 1000;
    static const QString& OpenMarker();
    static const QString& CloseMarker();

    // The pieces in order; empty runs are left out.
    static std::vector<ChatMessagePiece> Walk(const QString& message, const ChatPictureTable& pictures);
    // The placeholder of an object with that number, as a sender writes it.
    static QString Placeholder(uint32_t number);

private:
    static void AddText(std::vector<ChatMessagePiece>& pieces, QStringView text);
};
