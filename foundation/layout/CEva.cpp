/*
 * Keeps layout rows in the order they were added and answers a read outside them with an empty
 * row.
 */
#include "CEva.h"

CEva::CEva(const std::string& name, const char* firstRow)
    : m_name(name)
{
    if (firstRow && *firstRow)
        AddRow(firstRow);
}

void CEva::Clear()
{
    m_rows.clear();
    m_name.clear();
}

bool CEva::AddRow(const CEvaRow& row)
{
    m_rows.push_back(row);
    return true;
}

const CEvaRow& CEva::GetRow(int index) const
{
    static CEvaRow empty;
    if (index < 0 || index >= GetRowCount()) {
        // Cleared on each miss because all misses share this object.
        empty.Clear();
        return empty;
    }
    return m_rows[static_cast<size_t>(index)];
}
