/*
 * Converts the chat's rich-edit formats to Qt's and a chosen QFont back to a rich-edit format. A
 * received format passes through ClampReceived, which bounds its size and colour, and then through
 * ToQt, which copies only what the mask marks as set. Sizes and indents are in twips on the
 * rich-edit side and in points or pixels on Qt's. The only state kept is the CJK family, looked up
 * once.
 */
#include "ChatFormatStyle.h"

#include "ChatFormatText.h"
#include "ColorContrast.h"

#include <QFontDatabase>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kTwipsPerPoint = 20;
// Twips to pixels at the 96 dots per inch the chat's layout assumes.
constexpr double kTwipsPerPixel = 15.0;

// Faces the chat names by default, all meaning the system's Chinese font.
constexpr std::array<const char16_t*, 6> kChineseFaces = {u"宋体", u"宋体-PUA", u"新宋体", u"SimSun", u"NSimSun",
                                                           u"MS Shell Dlg"};
// The installed families that stand for them, best first.
constexpr std::array<const char*, 5> kCjkFamilies = {"Noto Sans CJK SC", "Noto Serif CJK SC", "WenQuanYi Zen Hei",
                                                     "WenQuanYi Micro Hei", "AR PL UMing CN"};

// The font list is read on the first call only, so a font installed later is not noticed, and Qt
// needs its GUI application object by then. The first candidate found wins.
const QString& InstalledCjkFamily()
{
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* candidate : kCjkFamilies)
            if (installed.contains(QLatin1String(candidate)))
                return QString::fromLatin1(candidate);
        // With none of them installed the default face's own name is returned, and Qt's font
        // matching picks a substitute.
        return ChatFormatText::DefaultFace();
    }();
    return family;
}

// Uses one value for the space above and below. The mask also names the right indent and the
// offsets, which are not assigned here and keep the structure's initial values.
PARAFORMAT2 Paragraph(int32_t startIndent, int32_t space)
{
    PARAFORMAT2 format;
    format.cbSize = 188;
    format.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_SPACEBEFORE | PFM_SPACEAFTER
        | PFM_LINESPACING | PFM_OFFSETINDENT;
    format.wAlignment = PFA_LEFT;
    format.dxStartIndent = startIndent;
    format.dySpaceBefore = space;
    format.dySpaceAfter = space;
    format.dyLineSpacing = 5;
    return format;
}

} // namespace

double ChatFormatStyle::Contrast(COLORREF first, COLORREF second)
{
    return ContrastRatio(first, second);
}

CHARFORMAT2W ChatFormatStyle::ClampReceived(CHARFORMAT2W format, COLORREF background, COLORREF fallback)
{
    // In twips the range is 120 to 720: a height of 0 or a negative one becomes 120 (6 points),
    // and 2000 becomes 720 (36 points).
    format.yHeight = std::clamp(format.yHeight, kMinPoints * kTwipsPerPoint, kMaxPoints * kTwipsPerPoint);
    // The colour field is read as a full 32-bit number, so the top byte is cleared before it is
    // compared. A written -1 becomes 0xFFFFFF, white, which on a white background has contrast 1
    // and gives way to the fallback.
    format.crTextColor &= 0x00FFFFFFu;
    if (Contrast(format.crTextColor, background) < kMinContrast)
        format.crTextColor = fallback;
    return format;
}

// The comparison ignores case and outer spaces, so " simsun " maps to the CJK family while "Arial"
// stays "Arial". The "宋体-PUA" that ApplyFont stores is mapped as well.
QString ChatFormatStyle::Family(const QString& face)
{
    const QString trimmed = face.trimmed();
    if (trimmed.isEmpty())
        return InstalledCjkFamily();
    for (const char16_t* chinese : kChineseFaces)
        if (trimmed.compare(QStringView(chinese), Qt::CaseInsensitive) == 0)
            return InstalledCjkFamily();
    return trimmed;
}

// A field outside the mask is left unset in the result, so the document's default shows through.
// That differs from a masked field whose effect is off: bold in the mask without CFE_BOLD sets
// normal weight explicitly.
QTextCharFormat ChatFormatStyle::ToQt(const CHARFORMAT2W& format)
{
    QTextCharFormat result;
    if (format.dwMask & CFM_FACE)
        result.setFontFamilies({Family(format.szFaceName)});
    // Qt accepts only point sizes above zero.
    if ((format.dwMask & CFM_SIZE) && format.yHeight > 0)
        result.setFontPointSize(static_cast<double>(format.yHeight) / kTwipsPerPoint);
    if (format.dwMask & CFM_BOLD)
        result.setFontWeight((format.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (format.dwMask & CFM_ITALIC)
        result.setFontItalic(format.dwEffects & CFE_ITALIC);
    if (format.dwMask & CFM_UNDERLINE)
        result.setFontUnderline(format.dwEffects & CFE_UNDERLINE);
    if (format.dwMask & CFM_STRIKEOUT)
        result.setFontStrikeOut(format.dwEffects & CFE_STRIKEOUT);
    if ((format.dwMask & CFM_COLOR) && !(format.dwEffects & CFE_AUTOCOLOR))
        result.setForeground(ColorrefToQColor(format.crTextColor));
    return result;
}

QTextBlockFormat ChatFormatStyle::ToQt(const PARAFORMAT2& format)
{
    QTextBlockFormat result;
    result.setAlignment(Qt::AlignLeft);
    // The divisor is a double so that small values survive: the header's space of 5 twips gives
    // 0.33 pixels, not 0. The text's indent of 200 gives 13.33 and its space of 15 gives 1.
    result.setLeftMargin(format.dxStartIndent / kTwipsPerPixel);
    result.setRightMargin(format.dxRightIndent / kTwipsPerPixel);
    result.setTopMargin(format.dySpaceBefore / kTwipsPerPixel);
    result.setBottomMargin(format.dySpaceAfter / kTwipsPerPixel);
    return result;
}

CHARFORMAT2W ChatFormatStyle::FromFont(const QFont& font, COLORREF colour, const CHARFORMAT2W& base)
{
    CHARFORMAT2W format = base;
    format.szFaceName = font.family().left(kMaxFaceNameLength);
    // Qt reports -1 for a font sized in pixels; the base's height then stays. A size of 10.5
    // points gives 210 twips.
    if (font.pointSizeF() > 0)
        format.yHeight = static_cast<int32_t>(std::lround(font.pointSizeF() * kTwipsPerPoint));
    // The effects are replaced, not merged, so an effect switched off in the dialog really goes.
    // This also drops CFE_AUTOCOLOR, which would make ToQt ignore the chosen colour.
    format.dwEffects = (font.bold() ? CFE_BOLD : 0u) | (font.italic() ? CFE_ITALIC : 0u)
        | (font.underline() ? CFE_UNDERLINE : 0u) | (font.strikeOut() ? CFE_STRIKEOUT : 0u);
    format.dwMask |= CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    format.crTextColor = colour & 0x00FFFFFFu;
    return format;
}

PARAFORMAT2 ChatFormatStyle::HeaderParagraph() { return Paragraph(0, 5); }
PARAFORMAT2 ChatFormatStyle::TextParagraph() { return Paragraph(200, 15); }
