#include "H323Call.h"

bool H323Call::OnButton()
{
    const bool hangUp = m_nInCall != 0;
    m_nInCall = hangUp ? 0 : 1;
    return hangUp;
}

void H323Call::SetCallState(int state)
{
    if (state == kRinging)
        m_nInCall = 1;
    else if (state == kConnected || state == kHungUp)
        m_nInCall = 0;
}
