#pragma once
// Why the web server turned a password check away without an answer, read
// from the failed reply's record: a throttle after failed tries ("429 too many
// failed password checks: try again in N s"), a full queue of checks (503), or
// anything else (no server, another error), which the caller says as before.
// The user is told what happened, never that a password he did not get
// checked was wrong.

#include "AMFVariant.h"

#include <QString>

class PasswordRefusal
{
public:
    enum class Kind { Other, TooManyAttempts, Busy };

    static PasswordRefusal Read(const AMFVariant& reply);

    Kind kind() const { return m_kind; }
    // The wait the server named, in seconds; 0 when it named none.
    int seconds() const { return m_seconds; }
    // What to tell the user; empty for Kind::Other.
    QString Text() const;

private:
    Kind m_kind = Kind::Other;
    int m_seconds = 0;
};
