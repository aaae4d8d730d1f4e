#include "VoteLetters.h"

#include <QSet>

namespace {

// Letters run from "A" to "~"; the wizard wraps past that, so no more options are told apart.
constexpr qsizetype kLetters = '~' - 'A' + 1;

} // namespace

qsizetype VoteLetters::IndexOf(QChar letter, qsizetype optionCount)
{
    const qsizetype index = qsizetype(letter.unicode()) - u'A';
    return index >= 0 && index < optionCount && index < kLetters ? index : -1;
}

bool VoteLetters::Valid(const QString& letters, qsizetype optionCount, bool multipleChoice)
{
    if (!multipleChoice && letters.size() > 1)
        return false;
    QSet<qsizetype> chosen;
    for (const QChar letter : letters) {
        const qsizetype index = IndexOf(letter, optionCount);
        if (index < 0 || chosen.contains(index))
            return false;
        chosen.insert(index);
    }
    return true;
}
