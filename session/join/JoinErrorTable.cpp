/*
 * Finds the language text of a join error code by searching a small fixed table, and falls back to
 * the code's own digits.
 */
#include "JoinErrorTable.h"

#include "LanguageTexts.h"

#include <array>

namespace {
struct JoinErrorRow
{
    int code;
    // A pointer, not a copy: the table is fixed at compile time, while JoinErrorText reads
    // whatever the text holds at the moment of the call.
    const QString* text; // an entry of the UI-text table
};

constexpr std::array kJoinErrors = {
    JoinErrorRow{9, &g_MRC_S2C_roomDel},
    JoinErrorRow{10, &g_MRC_S2C_roomLocked},
    JoinErrorRow{11, &g_MRC_S2C_meetingNotStart},
    JoinErrorRow{12, &g_MRC_S2C_meetingIsEnd},
    JoinErrorRow{13, &g_MRC_S2C_muchPeople},
    JoinErrorRow{14, &g_MRC_S2C_PWDWrong},
    JoinErrorRow{15, &g_MRC_S2C_meetingNotFound},
    JoinErrorRow{22, &g_MRC_S2C_accountFreeze},
    JoinErrorRow{23, &g_MRC_S2C_accountDelete},
    JoinErrorRow{24, &g_MRC_S2C_muchPeople},
};
} // namespace

QString JoinErrorText(int code)
{
    for (const JoinErrorRow& row : kJoinErrors) {
        if (row.code != code)
            continue;
        const QString text = UiText(*row.text);
        if (!text.isEmpty())
            return text;
    }
    return QString::number(code);
}
