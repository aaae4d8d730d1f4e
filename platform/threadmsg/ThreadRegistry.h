/*
 * Lets one thread reach another's queue by id and gives equal message names equal ids; one mutex
 * guards both maps.
 */
#pragma once

#include "CThreadQueue.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// The process-wide table of thread queues and registered message names.
class ThreadRegistry {
public:
    static ThreadRegistry& Instance();

    void Add(DWORD threadId, std::shared_ptr<CThreadQueue> queue);
    void Remove(DWORD threadId);
    // Null when the id has no queue.
    std::shared_ptr<CThreadQueue> Find(DWORD threadId);
    // 0 for a new name once the table is full.
    UINT Register(const std::string& name);

private:
    std::mutex m_mutex;
    std::unordered_map<DWORD, std::shared_ptr<CThreadQueue>> m_queues;
    std::unordered_map<std::string, UINT> m_names;
};
