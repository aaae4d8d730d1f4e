#pragma once
// The H.323 window's call: what its button sends and the in-call flag that
// the button and the gateway's states set.

#include <QString>

class H323Call
{
public:
    enum : int { kConnected = 0, kHungUp = 1, kRinging = 2 };

    // The button with the address edit's text (an empty address is sent as
    // it is): true hangs up, false calls. The flag flips either way.
    bool OnButton(const QString& address);
    // 2 rings (in call); 0 connected and 1 hung up are not; others change nothing.
    void SetCallState(int state);
    bool InCall() const { return m_nInCall != 0; }
    const QString& Address() const { return m_strAddress; }

private:
    QString m_strAddress;
    int m_nInCall = 0;
};
