/*
 * Looks up and changes the thread queues and message names under a lock; a queue found here is
 * shared, so it may outlive its entry.
 */
#include "ThreadRegistry.h"

ThreadRegistry& ThreadRegistry::Instance()
{
    // Never destroyed: threads may still end after static destruction began.
    static ThreadRegistry* registry = new ThreadRegistry;
    return *registry;
}

void ThreadRegistry::Add(DWORD threadId, std::shared_ptr<CThreadQueue> queue)
{
    std::lock_guard lock(m_mutex);
    m_queues[threadId] = std::move(queue);
}

void ThreadRegistry::Remove(DWORD threadId)
{
    std::lock_guard lock(m_mutex);
    m_queues.erase(threadId);
}

std::shared_ptr<CThreadQueue> ThreadRegistry::Find(DWORD threadId)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_queues.find(threadId);
    return it == m_queues.end() ? nullptr : it->second;
}

UINT ThreadRegistry::Register(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_names.find(name);
    if (it != m_names.end())
        return it->second;
    if (m_names.size() >= 0x4000)
        return 0;
    // Names are never removed, so their count gives the next free id: the first name gets 0xC000,
    // the second 0xC001, and the 0x4000 limit ends the range at 0xFFFF.
    const UINT id = kFirstRegisteredMessage + static_cast<UINT>(m_names.size());
    m_names.emplace(name, id);
    return id;
}
