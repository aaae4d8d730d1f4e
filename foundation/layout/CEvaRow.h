#pragma once

#include <string>
#include <vector>

// One row of a layout text: the cells of one CSV line.
class CEvaRow {
public:
    CEvaRow() = default;
    explicit CEvaRow(const char* text);
    explicit CEvaRow(const std::string& text) : CEvaRow(text.c_str()) {}

    int GetCellCount() const { return static_cast<int>(m_cells.size()); }
    // Cells past the end read as empty, never as an error.
    const std::string& GetCell(int index) const;
    const std::vector<std::string>& Cells() const { return m_cells; }
    void Clear() { m_cells.clear(); }

    // CSV splitting as the layout texts need it: blanks and tabs trimmed, quoted
    // cells keep their commas, a doubled quote is one quote, a trailing comma
    // adds no cell.
    static std::vector<std::string> Split(const std::string& text);
    static std::string Unquote(const std::string& cell);

private:
    std::vector<std::string> m_cells;
};
