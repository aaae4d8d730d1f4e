#include "CRecursiveSection.h"

#include <linux/membarrier.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {
char g_revoked;
}  // namespace

const void* const CRecursiveSection::kRevoked = &g_revoked;

const void* CRecursiveSection::SelfPortable() { return reinterpret_cast<const void*>(pthread_self()); }

bool CRecursiveSection::BiasSupported() {
    static const bool supported = [] {
        const long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        return commands >= 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
               syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    }();
    return supported;
}

void CRecursiveSection::HeavyBarrier() {
    // Registered in BiasSupported before any bias was given, so this cannot
    // fail; the global form would also do, only slower.
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0)
        syscall(SYS_membarrier, MEMBARRIER_CMD_GLOBAL, 0, 0);
}

void CRecursiveSection::LockSlow(const void* self) {
    const void* owner = m_biasOwner.load(std::memory_order_acquire);
    if (owner == nullptr && BiasSupported() &&
        m_biasOwner.compare_exchange_strong(owner, self, std::memory_order_acq_rel)) {
        m_biasDepth.store(1, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (!m_revoking.load(std::memory_order_relaxed)) return;
        m_biasDepth.store(0, std::memory_order_release);
        owner = self;
    }
    if (owner != nullptr && owner != kRevoked) Revoke();
    m_mutex.lock();
}

void CRecursiveSection::Revoke() {
    bool expected = false;
    if (m_revoking.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
        HeavyBarrier();
        // The owner may be inside a slot that runs for a while; it is out
        // when its depth is back to zero.
        for (int spins = 0; m_biasDepth.load(std::memory_order_acquire) != 0; ++spins) {
            if (spins < 64)
                std::this_thread::yield();
            else
                std::this_thread::sleep_for(std::chrono::microseconds(spins < 1024 ? 20 : 500));
        }
        m_biasOwner.store(kRevoked, std::memory_order_release);
        return;
    }
    // Another thread (or the owner backing off) waits for that revocation.
    for (int spins = 0; m_biasOwner.load(std::memory_order_acquire) != kRevoked; ++spins) {
        if (spins < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(spins < 1024 ? 20 : 500));
    }
}
