#pragma once
// The H.323 window's call: what its button does and the in-call flag that
// the button and the gateway's states set.

#include <string>

class H323Call
{
public:
    enum : int { kConnected = 0, kHungUp = 1, kRinging = 2 };

    struct Press
    {
        bool hangUp = false;
        // Calling: the address edit's text as it is (empty too); hanging up:
        // the address that was called, whatever the edit holds now.
        std::string address;
    };
    // In call the button hangs up, else it calls; the flag flips either way.
    Press OnButton(const std::string& address);
    // Of a call placed here: ringing and connected keep it in call (the
    // button hangs it up, never calls the connected terminal a second time);
    // a hang-up ends it. Before this window called, only a hang-up counts;
    // other states change nothing.
    void SetCallState(int state);
    bool InCall() const { return m_bInCall; }

private:
    std::string m_strCalled;
    bool m_bPlaced = false;
    bool m_bInCall = false;
};
