/*
 * Hands out menu colours and fonts from two maps that fill themselves on demand. A lookup that
 * misses asks the system, stores the answer and serves it from then on, until Release empties both
 * maps.
 */
#include "CMenuColorTable.h"

#include "SystemColors.h"

#include <QApplication>
#include <QFontDatabase>

COLORREF CMenuColorTable::GetColor(int index)
{
    auto it = m_colors.find(index);
    if (it != m_colors.end())
        return it->second;
    COLORREF color = GetSysColor(index == 255 ? COLOR_BTNFACE : index);
    // Storing the system colour makes HasColor(index) true from here on, though nobody set an
    // override.
    SetColor(index, color);
    // Read back instead of returning color: black was just stored as 1, and the first call must
    // give the same value as later ones.
    return m_colors[index];
}

void CMenuColorTable::SetColor(int index, COLORREF color)
{
    if (color == 0xFFFFFFFFu) {
        m_colors.erase(index);
        return;
    }
    m_colors[index] = color == 0 ? 1 : color;
}

std::optional<QFont> CMenuColorTable::GetFont(int kind)
{
    if (kind < 0 || kind > 4)
        return std::nullopt;
    auto it = m_fonts.find(kind);
    if (it != m_fonts.end())
        return it->second;
    QFont font;
    switch (kind) {
    case 0:
        // The arrows and check marks come from a symbol font in the menu's size.
        font = QFont(QStringLiteral("Marlett"));
        font.setPixelSize(13);
        font.setWeight(QFont::Thin);
        break;
    case 1:
        font = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
        break;
    case 3:
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        break;
    case 4:
        font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        break;
    default:
        font = QApplication::font("QMenu");
        break;
    }
    m_fonts[kind] = font;
    return font;
}

void CMenuColorTable::Release()
{
    m_fonts.clear();
    m_colors.clear();
}
