/*
 * Both directions overwrite one remembered value; while it is still empty, even false counts as a
 * change.
 */
#include "BackgroundMusicRule.h"

bool BackgroundMusicRule::ShouldPublish(bool on, bool chairman)
{
    if (!chairman || m_last == on)
        return false;
    m_last = on;
    return true;
}
