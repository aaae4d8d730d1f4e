#pragma once
// The H.323 window's call: what its button sends and the in-call flag that
// the button and the gateway's states set.

class H323Call
{
public:
    enum : int { kConnected = 0, kHungUp = 1, kRinging = 2 };

    // The button (the window sends the address edit's text as it is, empty
    // too): true hangs up, false calls. The flag flips either way.
    bool OnButton();
    // 2 rings (in call); 0 connected and 1 hung up are not; others change nothing.
    void SetCallState(int state);
    bool InCall() const { return m_nInCall != 0; }

private:
    int m_nInCall = 0;
};
