/*
 * Queues calls for later unless the movie is ready and nothing older waits, so calls are handed
 * out in order.
 */
#include "WhiteboardCallQueue.h"

bool WhiteboardCallQueue::Admit(const std::string& name, const AMFVariant& args)
{
    if (m_ready && m_calls.empty())
        return true;
    m_calls.push_back({name, args});
    return false;
}

bool WhiteboardCallQueue::TakeNext(Call& call)
{
    if (!m_ready || m_calls.empty())
        return false;
    call = std::move(m_calls.front());
    m_calls.pop_front();
    return true;
}
