#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

// The recursive lock of a signal or receiver. Almost every signal is only
// ever locked by one thread, and an atomic read-modify-write costs more than
// the rest of an emission, so the lock is biased: the first thread to take it
// owns it and takes it again with plain loads and stores. The first time
// another thread wants it, that thread revokes the bias (it waits until the
// owner is out and makes the owner's stores visible with a process-wide
// barrier, membarrier(2)); from then on it is an ordinary recursive mutex for
// every thread. Without membarrier it is an ordinary recursive mutex from the
// start.
class CRecursiveSection {
public:
    CRecursiveSection() = default;
    CRecursiveSection(const CRecursiveSection&) = delete;
    CRecursiveSection& operator=(const CRecursiveSection&) = delete;

    void lock() {
        const void* self = Self();
        if (m_biasOwner.load(std::memory_order_relaxed) == self) [[likely]] {
            const unsigned depth = m_biasDepth.load(std::memory_order_relaxed);
            // Held already: a revoker waits for the outermost unlock.
            if (depth != 0) [[unlikely]] {
                m_biasDepth.store(depth + 1, std::memory_order_relaxed);
                return;
            }
            m_biasDepth.store(1, std::memory_order_relaxed);
            // The revoker's membarrier pairs with this compiler-only fence:
            // either it sees the depth just stored, or we see its flag.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            if (!m_revoking.load(std::memory_order_relaxed)) [[likely]] return;
            m_biasDepth.store(0, std::memory_order_release);
        }
        LockSlow(self);
    }

    void unlock() {
        if (m_biasOwner.load(std::memory_order_relaxed) == Self()) [[likely]] {
            // Only the owner writes a non-zero depth; zero means it took the
            // mutex after a revocation of its bias began.
            const unsigned depth = m_biasDepth.load(std::memory_order_relaxed);
            if (depth != 0) [[likely]] {
                m_biasDepth.store(depth - 1, std::memory_order_release);
                return;
            }
        }
        m_mutex.unlock();
    }

private:
    // The running thread's identity: the address of its thread control block.
    static const void* Self() {
#if defined(__x86_64__)
        const void* self;
        asm("mov %%fs:0, %0" : "=r"(self));
        return self;
#else
        return SelfPortable();
#endif
    }
    static const void* SelfPortable();
    static bool BiasSupported();
    static void HeavyBarrier();
    void LockSlow(const void* self);
    void Revoke();

    static const void* const kRevoked;

    std::atomic<const void*> m_biasOwner {nullptr};  // null: not yet taken
    std::atomic<unsigned> m_biasDepth {0};
    std::atomic<bool> m_revoking {false};
    std::recursive_mutex m_mutex;
};
