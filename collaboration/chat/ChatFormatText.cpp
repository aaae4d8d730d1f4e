/*
 * Writes a character format as a line of "key=value;" fields and reads such a line back. The
 * fields have a fixed order, and the reader goes by position and key length without comparing the
 * keys, so Write and kFields must change together. Numbers pass through LeadingNumber, which
 * accepts any text and never fails. The default formats at the end are where a pane's send and
 * header formats start.
 */
#include "ChatFormatText.h"

#include <QStringDecoder>

#include <array>

namespace {

// The nine fields in written order, each with the key length the reader
// skips before its value.
enum class Field { CbSize, Mask, Effects, Height, Offset, Colour, CharSet, PitchAndFamily, Face };

struct FieldRule
{
    Field field;
    // Counts the key with its equals sign: "cbsize=" is 7.
    int keyLength;
};

constexpr std::array kFields = {
    FieldRule{Field::CbSize, 7},  FieldRule{Field::Mask, 7},     FieldRule{Field::Effects, 10},
    FieldRule{Field::Height, 8},  FieldRule{Field::Offset, 8},   FieldRule{Field::Colour, 12},
    FieldRule{Field::CharSet, 9}, FieldRule{Field::PitchAndFamily, 16}, FieldRule{Field::Face, 11},
};

constexpr uint32_t kSendMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
constexpr int32_t kCharFormatSize = 116;
constexpr int32_t kNinePointTwips = 180;

// An empty value stores 0, or an empty face, over what the format held before. The two byte fields
// keep only the low 8 bits of the number, so 300 becomes 44.
void Store(CHARFORMAT2W& format, Field field, const QString& value)
{
    const uint32_t number = field == Field::Face ? 0 : ChatFormatText::LeadingNumber(value);
    switch (field) {
    case Field::CbSize: format.cbSize = static_cast<int32_t>(number); break;
    case Field::Mask: format.dwMask = number; break;
    case Field::Effects: format.dwEffects = number; break;
    case Field::Height: format.yHeight = static_cast<int32_t>(number); break;
    case Field::Offset: format.yOffset = static_cast<int32_t>(number); break;
    case Field::Colour: format.crTextColor = number; break;
    case Field::CharSet: format.bCharSet = static_cast<uint8_t>(number); break;
    case Field::PitchAndFamily: format.bPitchAndFamily = static_cast<uint8_t>(number); break;
    case Field::Face: format.szFaceName = value.left(kMaxFaceNameLength); break;
    }
}

} // namespace

const QString& ChatFormatText::DefaultFace()
{
    static const QString face = QStringLiteral("宋体");
    return face;
}

QString ChatFormatText::Write(const CHARFORMAT2W& format)
{
    // The character set is always written as 1, whatever bCharSet holds. The colour is written
    // signed, so 0xFFFFFFFF appears as -1 and LeadingNumber turns it back. The face is filled in
    // last, so a "%1" inside it is not taken for a place to fill.
    return QStringLiteral("cbsize=%1;dwmask=%2;dweffects=%3;yheight=%4;yoffset=%5;crtextcolor=%6;bcharset=1;"
                          "bpitchandfamily=%7;szfacename=%8;")
        .arg(format.cbSize)
        .arg(format.dwMask)
        .arg(format.dwEffects)
        .arg(format.yHeight)
        .arg(format.yOffset)
        .arg(static_cast<int32_t>(format.crTextColor))
        .arg(format.bPitchAndFamily)
        .arg(format.szFaceName.left(kMaxFaceNameLength));
}

// An empty text leaves the format untouched; any other text sets all nine fields. Each field needs
// its closing semicolon, the face included, and a semicolon inside a face name would end it there.
void ChatFormatText::Read(const QString& text, CHARFORMAT2W& format)
{
    if (text.isEmpty())
        return;
    qsizetype position = 0;
    for (const FieldRule& rule : kFields) {
        const qsizetype end = text.indexOf(u';', position);
        if (end < 0) {
            // No separator left: the field is empty and the next one is
            // looked for from the start again.
            Store(format, rule.field, QString());
            position = 0;
            continue;
        }
        // For "cbsize=116;" the separator is at 10 and the value starts at 7, which gives "116",
        // and the next field starts at 11. A field no longer than its key has no value and is
        // stored as empty.
        const qsizetype start = position + rule.keyLength;
        Store(format, rule.field, start < end ? text.mid(start, end - start) : QString());
        position = end + 1;
    }
}

void ChatFormatText::ReadUtf8(const std::string& text, CHARFORMAT2W& format)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString decoded = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    Read(decoded, format);
    // One bad byte anywhere in the text replaces the face by the default, while the numbers read
    // stay. The error flag can be asked only now, after the conversion to QString has run the
    // decoder.
    if (decoder.hasError() && !text.empty())
        format.szFaceName = DefaultFace();
}

// Skips leading white space, takes one sign, then reads digits up to the first other character.
// Without digits the result is 0.
uint32_t ChatFormatText::LeadingNumber(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\n' || text[at] == u'\r'
                                || text[at] == u'\v' || text[at] == u'\f'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    uint32_t value = 0;
    // Unsigned arithmetic wraps on overflow, so 4294967296 reads as 0.
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at)
        value = value * 10u + static_cast<uint32_t>(text[at].unicode() - u'0');
    // "-12" returns 4294967284, which Store's cast to int32_t turns into -12 again.
    return negative ? 0u - value : value;
}

// The height of 180 twips is 9 points. Effects, offset and colour are not assigned and keep the
// structure's initial values.
CHARFORMAT2W ChatFormatText::DefaultSendFormat()
{
    CHARFORMAT2W format;
    format.cbSize = kCharFormatSize;
    format.dwMask = kSendMask;
    format.yHeight = kNinePointTwips;
    format.bCharSet = 1;
    format.szFaceName = DefaultFace();
    return format;
}

CHARFORMAT2W ChatFormatText::HeaderFormat()
{
    CHARFORMAT2W format = DefaultSendFormat();
    // A COLORREF holds red in its lowest byte, so this is 102 * 256 + 153 * 65536 = 10053120 when
    // written as a number. The pane also uses it in place of unreadable received colours.
    format.crTextColor = RGB(0, 102, 153);
    return format;
}
