#pragma once
// The chat's rich-edit formats as Qt formats, and the rules a received
// format obeys before it is shown: a peer chooses the look of his line, not
// whether it can be read.

#include "RichEditFormats.h"

#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>

class ChatFormatStyle
{
public:
    // Received text shows between 6 and 36 points, whatever the sender wrote.
    static constexpr int kMinPoints = 6;
    static constexpr int kMaxPoints = 36;
    // Below this contrast ratio against the box's background a colour is
    // taken as unreadable (white on white, yellow on white).
    static constexpr double kMinContrast = 1.5;

    // The format of a received line as it will be shown: size clamped, a
    // colour too close to the background replaced by the fallback colour.
    static CHARFORMAT2W ClampReceived(CHARFORMAT2W format, COLORREF background, COLORREF fallback);
    static double Contrast(COLORREF first, COLORREF second);

    // The fields of the mask as a Qt character format.
    static QTextCharFormat ToQt(const CHARFORMAT2W& format);
    static QTextBlockFormat ToQt(const PARAFORMAT2& format);
    // The font family that shows a face: the Chinese faces of the chat's
    // defaults become an installed CJK family, others stay as named (Qt
    // falls back by itself).
    static QString Family(const QString& face);

    // A font and colour chosen in the font dialog, over the fields of base.
    static CHARFORMAT2W FromFont(const QFont& font, COLORREF colour, const CHARFORMAT2W& base);

    // Header lines and notices; the text of a received line (indented).
    static PARAFORMAT2 HeaderParagraph();
    static PARAFORMAT2 TextParagraph();
};
