#pragma once
// The rows of the draw's set-up list: the meeting's participants, then the
// names typed by hand. The set-up dialog shows them and asks this class what
// each command does to them.

#include "PrizeCandidate.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class PrizeCandidateRows
{
public:
    struct Row
    {
        uint32_t id = 0; // meeting user id; 0 for a typed name
        QString name;
        QString role;
        bool ticked = false;

        bool operator==(const Row&) const = default;
    };

    // The role column: chairman, attendee, listener; other types show nothing.
    static QString RoleText(int userType);
    // Typed text cut at every line break (CR LF, CR or LF), each piece
    // trimmed, empty pieces dropped.
    static QStringList SplitTypedNames(const QString& text);

    // A participant's row; listeners (type 2) start ticked.
    void AddParticipant(uint32_t id, const QString& name, int userType);
    // One ticked row of id 0 per typed name; returns how many were added.
    int AddTypedNames(const QString& text);
    void TickAll(bool ticked);
    void SetTicked(int row, bool ticked);
    // Removes every ticked row (the delete command).
    void RemoveTicked();
    // The ticked rows in list order, as the draw's candidates.
    std::vector<PrizeCandidate> TickedCandidates() const;
    // Removes the first row with the winner's id and name, so that a winner
    // cannot win twice while the dialog stays open. False when none matched.
    bool RemoveWinner(const PrizeCandidate& winner);

    const std::vector<Row>& Rows() const { return m_rows; }

private:
    std::vector<Row> m_rows;
};
