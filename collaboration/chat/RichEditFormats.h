#pragma once
// The character and paragraph formats of the chat boxes as the chat format
// text carries them: the fields of the rich-edit records the chat uses, with
// their historical bit values, so a line written by any client reads the same
// here. Widgets see them only through ChatFormatStyle.

#include "Colorref.h"

#include <QString>

#include <cstdint>

// dwMask bits of a character format.
constexpr uint32_t CFM_BOLD = 0x00000001;
constexpr uint32_t CFM_ITALIC = 0x00000002;
constexpr uint32_t CFM_UNDERLINE = 0x00000004;
constexpr uint32_t CFM_STRIKEOUT = 0x00000008;
constexpr uint32_t CFM_OFFSET = 0x10000000;
constexpr uint32_t CFM_FACE = 0x20000000;
constexpr uint32_t CFM_COLOR = 0x40000000;
constexpr uint32_t CFM_SIZE = 0x80000000;

// dwEffects bits.
constexpr uint32_t CFE_BOLD = 0x00000001;
constexpr uint32_t CFE_ITALIC = 0x00000002;
constexpr uint32_t CFE_UNDERLINE = 0x00000004;
constexpr uint32_t CFE_STRIKEOUT = 0x00000008;
constexpr uint32_t CFE_AUTOCOLOR = 0x40000000;

// The face field holds 32 wide characters, the last one the terminator.
constexpr int kMaxFaceNameLength = 31;

struct CHARFORMAT2W
{
    int32_t cbSize = 0;
    uint32_t dwMask = 0;
    uint32_t dwEffects = 0;
    int32_t yHeight = 0; // twips
    int32_t yOffset = 0; // twips
    COLORREF crTextColor = 0;
    uint8_t bCharSet = 0;
    uint8_t bPitchAndFamily = 0;
    QString szFaceName;
};

// dwMask bits of a paragraph format.
constexpr uint32_t PFM_STARTINDENT = 0x00000001;
constexpr uint32_t PFM_RIGHTINDENT = 0x00000002;
constexpr uint32_t PFM_OFFSET = 0x00000004;
constexpr uint32_t PFM_ALIGNMENT = 0x00000008;
constexpr uint32_t PFM_SPACEBEFORE = 0x00000040;
constexpr uint32_t PFM_SPACEAFTER = 0x00000080;
constexpr uint32_t PFM_LINESPACING = 0x00000100;
constexpr uint32_t PFM_OFFSETINDENT = 0x80000000;

constexpr uint16_t PFA_LEFT = 1;

struct PARAFORMAT2
{
    int32_t cbSize = 0;
    uint32_t dwMask = 0;
    uint16_t wAlignment = 0;
    int32_t dxStartIndent = 0; // twips
    int32_t dxRightIndent = 0;
    int32_t dxOffset = 0;
    int32_t dySpaceBefore = 0;
    int32_t dySpaceAfter = 0;
    int32_t dyLineSpacing = 0;
    uint8_t bLineSpacingRule = 0;
};
