#pragma once

#include <QString>

// The letters that name a choice question's options in a ballot: "A" for the
// first, then on through printable ASCII after "Z" (the wizard's lettering),
// one letter per option.
class VoteLetters {
public:
    // The option a letter names, or -1 when it names none of `optionCount`.
    static qsizetype IndexOf(QChar letter, qsizetype optionCount);
    // A single-choice answer is at most one letter, a multiple-choice answer
    // letters without repeats; each names one of the options. No letter (a
    // question left unanswered) is valid.
    static bool Valid(const QString& letters, qsizetype optionCount, bool multipleChoice);
};
