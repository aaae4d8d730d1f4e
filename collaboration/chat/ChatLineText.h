#pragma once
// How the chat area shows one chat record until the rich chat panes come:
// one plain "name: text" line, in the colour the record's character format
// names (the broadcast's red), never interpreted as markup.

#include "AMFVariant.h"
#include "Colorref.h"

#include <QString>

#include <optional>

class ChatLineText
{
public:
    // "nickname: message", both UTF-8 in the record.
    static QString Line(const AMFVariant& record);
    // The "crtestcolor" value of a character-format text such as the chat
    // pane writes ("cbsize=...;crtestcolor=255;..."); none when absent or
    // not a number.
    static std::optional<COLORREF> Colour(const std::string& format);
};
