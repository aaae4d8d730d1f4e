/*
 * Counts the roll call's rows one by one as AddRow words them, then joins the totals and the
 * language texts into one summary string.
 */
#include "RollCallTally.h"

#include "LanguageTexts.h"

RollCallTally::RowTexts RollCallTally::AddRow(bool reported, bool invited)
{
    ++m_nRows;
    // An absent row adds to the row count only, whether invited or not.
    if (reported)
        ++(invited ? m_nInvited : m_nNotInvited);
    return RowTexts{reported ? g_TBM_label_reported : g_TBM_label_noreport,
                    invited ? g_Named_UserType2 : g_Named_UserType1};
}

QString RollCallTally::Summary(int invitedUsers) const
{
    const QString blankLine = QStringLiteral("\r\n\r\n");
    // The last figure is invited accounts less invited reporters: 4 accounts with 1 reported give
    // 3, even if the absentees never got a row.
    return g_Named_InviteCount + QString::number(invitedUsers) + blankLine + g_Named_ResultCount +
           QString::number(m_nRows) + QStringLiteral("            (") + g_Named_Invite + QString::number(m_nInvited) +
           QStringLiteral("     ,  ") + g_Named_notInvita + QString::number(m_nNotInvited) + QStringLiteral(")") +
           blankLine + g_Named_NotJoin + QString::number(invitedUsers - m_nInvited);
}
