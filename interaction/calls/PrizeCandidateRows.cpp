/*
 * Keeps the set-up list's rows and turns the ticked ones into draw candidates. Participants and
 * typed names share one vector, in which a typed name has id 0, so an id alone does not identify a
 * row. Ticks serve both the delete command and the choice of candidates.
 */
#include "PrizeCandidateRows.h"

#include "LanguageTexts.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

struct RoleName
{
    int userType;
    const QString* text;
};

const RoleName kRoleNames[] = {
    {1, &g_TBM_label_chairman},
    {0, &g_TBM_label_normaluser},
    {2, &g_TBM_label_audit},
};

} // namespace

QString PrizeCandidateRows::RoleText(int userType)
{
    for (const RoleName& role : kRoleNames) {
        if (role.userType == userType)
            return *role.text;
    }
    return {};
}

// Cuts " Dee \r\n\r\nEva" into "Dee" and "Eva"; repeated names are kept.
QStringList PrizeCandidateRows::SplitTypedNames(const QString& text)
{
    // A name pasted from another program may end its lines in any of the
    // three ways; a lone CR or LF must not join two names into one.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList names;
    for (const QString& piece : text.split(lineBreak)) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

void PrizeCandidateRows::AddParticipant(uint32_t id, const QString& name, int userType)
{
    // The role text is copied into the row, so a later language change does not alter rows already
    // added.
    m_rows.push_back(Row{id, name, RoleText(userType), userType == 2});
}

int PrizeCandidateRows::AddTypedNames(const QString& text)
{
    const QStringList names = SplitTypedNames(text);
    for (const QString& name : names)
        m_rows.push_back(Row{0, name, g_Prize_label_Import, true});
    return static_cast<int>(names.size());
}

void PrizeCandidateRows::TickAll(bool ticked)
{
    for (Row& row : m_rows)
        row.ticked = ticked;
}

void PrizeCandidateRows::SetTicked(int row, bool ticked)
{
    // Checked while still signed: -1 cast to size_t would become a huge index. A row out of range
    // is ignored.
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
        m_rows[static_cast<size_t>(row)].ticked = ticked;
}

void PrizeCandidateRows::RemoveTicked()
{
    std::erase_if(m_rows, [](const Row& row) { return row.ticked; });
}

std::vector<PrizeCandidate> PrizeCandidateRows::TickedCandidates() const
{
    std::vector<PrizeCandidate> candidates;
    for (const Row& row : m_rows) {
        if (row.ticked)
            candidates.push_back(PrizeCandidate{row.id, row.name.toStdString(), false});
    }
    return candidates;
}

bool PrizeCandidateRows::RemoveWinner(const PrizeCandidate& winner)
{
    const QString name = QString::fromStdString(winner.Name);
    // Both fields must match, because all typed names have id 0. Of two typed rows "Dee" only the
    // first goes, and the other can still win.
    const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                    [&](const Row& row) { return row.id == winner.MeetBuddyID && row.name == name; });
    if (found == m_rows.end())
        return false;
    m_rows.erase(found);
    return true;
}
