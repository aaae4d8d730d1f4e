#pragma once
// The dial pad's call: what the call button does, the dialled number with
// the gateway's prefix, and the in-call flag that the button and the
// gateway's states set.

#include <QString>

class PhoneCall
{
public:
    // The telephone gateway takes numbers behind this prefix; a number's
    // leading trunk "0" goes.
    static constexpr const char* kPrefix = "27452";
    static QString DialledNumber(const QString& number);

    struct Press
    {
        enum Kind { Refused, Call, HangUp } kind = Refused;
        QString dialled;  // with the prefix: what the server functions carry
        QString nickname; // Call only: the name the callee shows, never empty
        bool nicknameFromNumber = false; // Call only: the nickname box was empty
    };
    // The call button with the number and nickname edits' texts. An empty
    // number is refused and changes nothing; otherwise the flag flips.
    Press OnCallButton(const QString& number, const QString& nickname);

    // Gateway states of the call dialled here: 1 rings and 3 answered keep
    // it in call (the button hangs it up), 2 hung up ends it; others change
    // nothing. Before this pad dialled anything there is no call of its own
    // to ring or answer, so only a hang-up counts.
    void SetCallState(int state);
    bool InCall() const { return m_bInCall; }

private:
    QString m_strDialled;
    bool m_bInCall = false;
};
