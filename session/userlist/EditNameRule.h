#pragma once
// What the name dialog decides when the user confirms a new display name, as
// a plain function of the typed text, the current name and the others'
// names, so it is tested without a window.
//
// The typed text is trimmed; letter case counts both for "unchanged" and for a
// clash; only the local participant never clashes with itself; neither length
// nor emptiness is checked (an all-blank entry becomes the empty name).

#include <QString>

#include <cstdint>
#include <vector>

class EditNameRule
{
public:
    enum class Outcome { Cancel, Clash, Accept };

    struct Participant
    {
        uint32_t userId;
        QString name;
    };

    struct Decision
    {
        Outcome outcome;
        QString name; // the trimmed, cleaned name
    };

    static Decision Judge(const QString& typed, const QString& currentName, uint32_t localUserId,
                          const std::vector<Participant>& participants);

    // A display name as it may travel: line breaks, tabs, other control
    // characters and the invisible marks that reorder text are dropped, so a
    // name can neither break a row, a log line or a record nor make the
    // others' rows read backwards. Everything else, "|" included, stays.
    static QString CleanName(const QString& name);
};
