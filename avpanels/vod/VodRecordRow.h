#pragma once
// One recording of the meeting as the recorded-meeting page lists it.

#include <string>

struct VodRecordRow
{
    std::string m_strName; // UTF-8
    int m_nSeconds = 0;
    int m_nRecordID = 0;
};
