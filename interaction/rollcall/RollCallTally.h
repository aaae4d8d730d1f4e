#pragma once
// The counts under a roll call's result list: who reported, invited or not,
// and the summary text the result window shows.

#include <QString>

class RollCallTally
{
public:
    // The status and type cells of one row; counts a reported row.
    struct RowTexts
    {
        QString status;
        QString type;
    };
    RowTexts AddRow(bool reported, bool invited);

    // invitedUsers: the meeting's invited accounts (N).
    QString Summary(int invitedUsers) const;

    int Rows() const { return m_nRows; }
    int ReportedInvited() const { return m_nInvited; }
    int ReportedNotInvited() const { return m_nNotInvited; }

private:
    int m_nRows = 0;
    int m_nInvited = 0;
    int m_nNotInvited = 0;
};
