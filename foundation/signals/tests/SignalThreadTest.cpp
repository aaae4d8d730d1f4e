// Signals raised on a worker thread, as the transfer worker raises its own.
#include "CSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

class Counter : public CSignalReceiver {
public:
    explicit Counter(CSignal1<int>* raisedElsewhere) : m_signal(raisedElsewhere) {
        m_signal->Connect(this, &Counter::OnValue);
    }
    ~Counter() override {
        // First thing: from here on no slot of this object can start.
        m_signal->Disconnect(this);
        m_alive = false;
    }
    void OnValue(int) {
        if (!m_alive) m_calledAfterDeath = true;
        ++m_calls;
    }

    static inline std::atomic<bool> m_calledAfterDeath{false};
    std::atomic<int> m_calls{0};

private:
    CSignal1<int>* m_signal;
    std::atomic<bool> m_alive{true};
};

TEST(SignalThreads, ReceiverDestroyedWhileAnotherThreadRaisesIsNeverCalledAfterDisconnect) {
    CSignal1<int> signal;
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int i = 0; !stop; ++i) signal.Emit(i);
    });
    for (int round = 0; round < 200; ++round) {
        auto counter = std::make_unique<Counter>(&signal);
        while (counter->m_calls == 0) std::this_thread::yield();
        counter.reset();
    }
    stop = true;
    worker.join();
    EXPECT_FALSE(Counter::m_calledAfterDeath);
    EXPECT_EQ(signal.ConnectionCount(), 0u);
}

class Gate : public CSignalReceiver {
public:
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    void OnValue(int) {
        entered = true;
        while (!release) std::this_thread::yield();
    }
};

class Late : public CSignalReceiver {
public:
    std::atomic<int> calls{0};
    void OnValue(int) { ++calls; }
};

TEST(SignalThreads, ConnectFromAnotherThreadWaitsForTheRunningEmission) {
    CSignal1<int> signal;
    Gate gate;
    Late late;
    signal.Connect(&gate, &Gate::OnValue);
    std::thread raiser([&] { signal.Emit(1); });
    while (!gate.entered) std::this_thread::yield();
    std::atomic<bool> connected{false};
    std::thread connector([&] {
        signal.Connect(&late, &Late::OnValue);
        connected = true;
    });
    // While the slot runs, the connector is held at the signal's lock.
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    EXPECT_FALSE(connected);
    gate.release = true;
    raiser.join();
    connector.join();
    EXPECT_EQ(late.calls, 0);  // not by the emission that was running
    signal.Emit(2);
    EXPECT_EQ(late.calls, 1);
}


class Idle : public CSignalReceiver {
public:
    void OnValue(int) {}
};

// Connect takes the signal's lock and then the receiver's. A receiver's
// destruction must never take them the other way round: two threads doing
// both at once would each hold the lock the other wants. ThreadSanitizer
// reports the opposite order even when the timing happens to miss, so the
// locks are first made ordinary mutexes (taken by a second thread) to be
// seen.
TEST(SignalThreads, ConnectAndReceiverDestructionTakeTheLocksInOneOrder) {
    CSignal1<int> signal;
    auto receiver = std::make_unique<Idle>();
    std::thread([&] { signal.Connect(receiver.get(), &Idle::OnValue); }).join();
    signal.Connect(receiver.get(), &Idle::OnValue);
    receiver.reset();
    EXPECT_EQ(signal.ConnectionCount(), 0u);
}

// A signal and one of its receivers destroyed at the same moment on two
// threads: neither waits for the other forever, and neither touches the
// other's memory once it is gone.
TEST(SignalThreads, SignalAndReceiverDestroyedTogetherOnTwoThreads) {
    struct Round {
        const char* name;
        int receivers;  // connected to the signal, the first destroyed on the other thread
        int connectionsEach;
    };
    const Round rounds[] = {
        {"one receiver, one connection", 1, 1},
        {"one receiver, two connections", 1, 2},
        {"three receivers", 3, 1},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.name);
        for (int trial = 0; trial < 150; ++trial) {
            auto signal = std::make_unique<CSignal1<int>>();
            std::vector<std::unique_ptr<Idle>> receivers;
            for (int r = 0; r < round.receivers; ++r) {
                receivers.push_back(std::make_unique<Idle>());
                for (int c = 0; c < round.connectionsEach; ++c) signal->Connect(receivers.back().get(), &Idle::OnValue);
            }
            std::atomic<int> ready {0};
            auto together = [&] {
                ++ready;
                while (ready < 2) std::this_thread::yield();
            };
            std::thread other([&] {
                together();
                receivers.front().reset();
            });
            together();
            signal.reset();
            other.join();
            receivers.clear();  // the rest find the signal gone
        }
    }
}

// A receiver connected to several signals, destroyed while other threads
// destroy those signals.
TEST(SignalThreads, ReceiverOfSeveralSignalsDestroyedWhileTheyAreDestroyed) {
    for (int trial = 0; trial < 100; ++trial) {
        std::vector<std::unique_ptr<CSignal1<int>>> signals;
        for (int s = 0; s < 3; ++s) signals.push_back(std::make_unique<CSignal1<int>>());
        auto receiver = std::make_unique<Idle>();
        for (auto& signal : signals) signal->Connect(receiver.get(), &Idle::OnValue);
        std::atomic<int> ready {0};
        std::vector<std::thread> threads;
        for (auto& signal : signals) {
            threads.emplace_back([&ready, &signal] {
                ++ready;
                while (ready < 4) std::this_thread::yield();
                signal.reset();
            });
        }
        ++ready;
        while (ready < 4) std::this_thread::yield();
        receiver.reset();
        for (auto& thread : threads) thread.join();
    }
}

}  // namespace
