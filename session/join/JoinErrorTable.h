#pragma once
// The join error codes of a properties reply and their language texts
// (ShowJoinError's table).

#include <QString>

// The code's language text; a code without a row, or whose text the
// language file leaves empty, shows as its decimal number, so the message is
// never empty.
QString JoinErrorText(int code);
