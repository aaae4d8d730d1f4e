#pragma once
// The character-format text of a chat line ("cbsize=116;dwmask=...;"): nine
// fields of a CHARFORMAT2W in a fixed order. Writing always gives bcharset 1;
// reading goes by position and key length only, never by key name, because
// older clients misspell a key with the right length ("crtestcolor") and
// their lines must read the same.

#include "RichEditFormats.h"

#include <QString>

#include <string>

class ChatFormatText
{
public:
    static QString Write(const CHARFORMAT2W& format);
    // Overwrites the nine fields the text carries and leaves the rest of the
    // record as the caller filled it; an empty text changes nothing.
    static void Read(const QString& text, CHARFORMAT2W& format);
    // The same from the UTF-8 bytes of a received record. A text that is not
    // valid UTF-8 (the system broadcast's GBK face name) is read all the
    // same, but its face becomes the default face: a half-decoded name
    // would pick some unrelated font.
    static void ReadUtf8(const std::string& text, CHARFORMAT2W& format);
    // The leading decimal number of a text as a 32-bit value: blanks and a sign
    // first, digits until the first other character, none read as 0; digits
    // past 32 bits wrap, so 3758096399 keeps its bits.
    static uint32_t LeadingNumber(QStringView text);

    // A pane's send format: 9 point 宋体, black, size, colour, face and the
    // three effects in the mask.
    static CHARFORMAT2W DefaultSendFormat();
    // The header line's format and the base of a received line's format: the
    // send format in blue (red 0, green 102, blue 153).
    static CHARFORMAT2W HeaderFormat();
    static const QString& DefaultFace();
};
