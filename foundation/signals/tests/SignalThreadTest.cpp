// Signals raised on a worker thread, as the transfer worker raises its own.
#include "CSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

}  // namespace
