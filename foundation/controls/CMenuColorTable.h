#pragma once

#include "Colorref.h"

#include <QFont>
#include <map>
#include <optional>

// System-colour overrides and derived fonts from which every skinned popup
// menu takes its look. A stored colour is never 0: black is kept as 1 so that
// 0 can mean "not set" to callers that test it.
class CMenuColorTable {
public:
    CMenuColorTable() = default;
    CMenuColorTable(const CMenuColorTable&) = delete;
    CMenuColorTable& operator=(const CMenuColorTable&) = delete;

    // The override, or the system colour remembered at the first read (index
    // 255 means COLOR_BTNFACE).
    COLORREF GetColor(int index);
    // 0 is stored as 1; 0xFFFFFFFF (-1) removes the override.
    void SetColor(int index, COLORREF color);
    bool HasColor(int index) const { return m_colors.count(index) != 0; }

    // Kinds 0 (symbol), 1 (status), 2 (menu), 3 (message) and 4 (caption);
    // nothing for other kinds.
    std::optional<QFont> GetFont(int kind);
    void Release();

private:
    std::map<int, COLORREF> m_colors;
    std::map<int, QFont> m_fonts;
};
