#pragma once

#include "CEvaRow.h"

#include <string>
#include <vector>

// A named table of CSV rows: the layout text of a dialog.
class CEva {
public:
    CEva() = default;
    // Adds one row built from `firstRow` unless that text is empty.
    CEva(const std::string& name, const char* firstRow);

    void Clear();
    bool AddRow(const CEvaRow& row);
    bool AddRow(const char* text) { return AddRow(CEvaRow(text)); }
    bool AddRow(const std::string& text) { return AddRow(CEvaRow(text)); }

    const std::string& GetName() const { return m_name; }
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    // Rows past the end read as an empty row.
    const CEvaRow& GetRow(int index) const;
    int GetCellCount(int row) const { return GetRow(row).GetCellCount(); }
    const std::string& GetCell(int row, int column) const { return GetRow(row).GetCell(column); }

private:
    std::string m_name;
    std::vector<CEvaRow> m_rows;
};
