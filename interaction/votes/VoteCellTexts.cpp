/*
 * Maps a vote's numeric codes to strings of the language table and returns references to those
 * globals, not copies.
 */
#include "VoteCellTexts.h"

#include "LanguageTexts.h"

namespace {

struct StatusText {
    int status;
    const QString* text;
};

// Holds addresses instead of texts, so each lookup reads the string's current value.
const StatusText kStatusTexts[] = {
    {1, &g_BSM_label_ballotNotStart},
    {2, &g_BSM_label_balloting},
    {3, &g_CF_ballot_end},
};

} // namespace

const QString& VoteCellTexts::Status(int status)
{
    for (const StatusText& row : kStatusTexts) {
        if (row.status == status)
            return *row.text;
    }
    return g_BSM_label_NoBallot;
}

const QString& VoteCellTexts::Type(int type)
{
    return type == 1 ? g_Vote_sign : g_Vote_Anonymous;
}

const QString& VoteCellTexts::MustAnswer(int mustAnswer)
{
    return mustAnswer != 0 ? g_BSM_label_mustAnswer : g_BSM_label_nonBiAnswer;
}
