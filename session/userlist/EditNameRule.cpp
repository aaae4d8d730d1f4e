/*
 * Reduces the typed name to its comparable form, first cleaned and then trimmed, and compares that
 * form with the current name before the other participants' names.
 */
#include "EditNameRule.h"

#include <QList>

namespace {

// Marks that change the direction of the text after them: embeddings,
// overrides and isolates, and their ends.
bool IsDirectionMark(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool Dropped(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph || IsDirectionMark(c) || c == 0xFEFF;
}

} // namespace

QString EditNameRule::CleanName(const QString& name)
{
    QString clean;
    clean.reserve(name.size());
    // Goes by code points rather than UTF-16 units, so a character stored as a surrogate pair is
    // tested and copied whole.
    for (const char32_t c : name.toUcs4()) {
        if (!Dropped(c))
            clean += QString::fromUcs4(&c, 1);
    }
    return clean;
}

EditNameRule::Decision EditNameRule::Judge(const QString& typed, const QString& currentName, uint32_t localUserId,
                                           const std::vector<Participant>& participants)
{
    // Trimming comes last, so blanks that stood behind a dropped mark go too: U+202E, blank, "Bea"
    // ends as "Bea".
    const QString name = CleanName(typed).trimmed();
    if (name == currentName)
        return {Outcome::Cancel, name};
    for (const Participant& participant : participants) {
        if (participant.userId != localUserId && participant.name == name)
            return {Outcome::Clash, name};
    }
    return {Outcome::Accept, name};
}
