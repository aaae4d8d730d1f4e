/*
 * Toggles one call between idle and in call, remembering the address it was placed to.
 */
#include "H323Call.h"

H323Call::Press H323Call::OnButton(const std::string& address)
{
    Press press;
    press.hangUp = m_bInCall;
    if (press.hangUp) {
        press.address = m_strCalled;
        m_bPlaced = false;
    } else {
        // Kept for the hang-up, since the edit may hold another address by then.
        m_strCalled = address;
        press.address = address;
        m_bPlaced = true;
    }
    m_bInCall = !m_bInCall;
    return press;
}

void H323Call::SetCallState(int state)
{
    if (state == kHungUp) {
        m_bInCall = false;
        m_bPlaced = false;
    } else if ((state == kRinging || state == kConnected) && m_bPlaced) {
        m_bInCall = true;
    }
}
