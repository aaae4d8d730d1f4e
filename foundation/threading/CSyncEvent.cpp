#include "CSyncEvent.h"

void CSyncEvent::Set() {
    // Notified under the lock: a waiter that wakes may destroy the event at
    // once, and must not do so while this call still uses it.
    std::lock_guard lock(m_mutex);
    m_set = true;
    if (m_manualReset) m_changed.notify_all();
    else m_changed.notify_one();
}

void CSyncEvent::Reset() {
    std::lock_guard lock(m_mutex);
    m_set = false;
}

void CSyncEvent::Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_set; });
    if (!m_manualReset) m_set = false;
}

bool CSyncEvent::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, timeout, [this] { return m_set; })) return false;
    if (!m_manualReset) m_set = false;
    return true;
}
