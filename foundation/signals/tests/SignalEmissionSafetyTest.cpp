// What slots may do to the signal that is calling them, and to its other
// connections, while the emission runs. Run under AddressSanitizer as well:
// a fault here is a use after free, not always a wrong log.
#include "CSignal.h"
#include "Recorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Log = std::vector<std::string>;

class EmissionSafety : public ::testing::Test {
protected:
    // Declared first so that it is destroyed last: the recorders declared below keep a reference
    // to it.
    Log log;
    std::unique_ptr<CSignal0> signal = std::make_unique<CSignal0>();
    std::unique_ptr<Recorder> a = std::make_unique<Recorder>(log, "a");
    std::unique_ptr<Recorder> b = std::make_unique<Recorder>(log, "b");
    std::unique_ptr<Recorder> c = std::make_unique<Recorder>(log, "c");

    // Connects in the order a, b, c, which is also the call order that the expected logs rely on.
    void ConnectAll() {
        signal->Connect(a.get(), &Recorder::OnPing);
        signal->Connect(b.get(), &Recorder::OnPing);
        signal->Connect(c.get(), &Recorder::OnPing);
    }
};

TEST_F(EmissionSafety, SlotDisconnectingItselfEndsOnlyItsOwnCall) {
    ConnectAll();
    // The action stays set, but the second emission no longer reaches b, so the log gains only a
    // and c.
    b->m_action = [&] { signal->Disconnect(b.get()); };
    signal->Emit();
    signal->Emit();
    EXPECT_EQ(log, (Log{"a", "b", "c", "a", "c"}));
}

struct RemovalCase {
    const char* name;
    bool destroy;  // destroy the receiver rather than disconnect it
    char victim;   // whose connection b's slot removes
    Log expected;
};

TEST_F(EmissionSafety, SlotRemovingAnyConnectionStopsItsCalls) {
    // An earlier receiver, or b itself, has already logged when it is removed, so those logs still
    // read a, b, c. There the connection count is what shows the removal.
    const RemovalCase cases[] = {
        {"disconnect the next", false, 'c', {"a", "b"}},
        {"disconnect an earlier one", false, 'a', {"a", "b", "c"}},
        {"destroy the next receiver", true, 'c', {"a", "b"}},
        {"destroy an earlier receiver", true, 'a', {"a", "b", "c"}},
        {"destroy its own receiver", true, 'b', {"a", "b", "c"}},
    };
    for (const auto& test : cases) {
        log.clear();
        signal = std::make_unique<CSignal0>();
        a = std::make_unique<Recorder>(log, "a");
        b = std::make_unique<Recorder>(log, "b");
        c = std::make_unique<Recorder>(log, "c");
        ConnectAll();
        // A reference to the fixture's pointer, so the reset empties it and the next case fills it
        // again.
        std::unique_ptr<Recorder>& victim = test.victim == 'a' ? a : test.victim == 'b' ? b : c;
        const bool destroy = test.destroy;
        // When the victim is b, the reset destroys the very closure that is running, so nothing
        // captured may be read after it.
        b->m_action = [&, destroy] {
            if (destroy) victim.reset();
            else signal->Disconnect(victim.get());
        };
        signal->Emit();
        EXPECT_EQ(log, test.expected) << test.name;
        EXPECT_EQ(signal->ConnectionCount(), 2u) << test.name;
    }
}

TEST_F(EmissionSafety, SlotConnectingAReceiverGetsItCalledInTheSameEmission) {
    ConnectAll();
    Recorder late(log, "late");
    a->m_action = [&] {
        // OnPing logs before it runs the action, so the size is 1 only during the first call of a.
        // A later call would not connect `late` a second time.
        if (log.size() == 1) signal->Connect(&late, &Recorder::OnPing);
    };
    signal->Emit();
    EXPECT_EQ(log, (Log{"a", "b", "c", "late"}));
}

TEST_F(EmissionSafety, NestedEmissionRunsCompletelyFirst) {
    ConnectAll();
    int depth = 0;
    // Only the first call of a emits again. The outer emission logs a, the inner one logs a, b, c,
    // and then the outer one goes on with b, c.
    a->m_action = [&] {
        if (depth++ == 0) signal->Emit();
    };
    signal->Emit();
    EXPECT_EQ(log, (Log{"a", "a", "b", "c", "b", "c"}));
}

TEST_F(EmissionSafety, NestedEmissionRemovalIsSeenByTheOuterOne) {
    ConnectAll();
    int depth = 0;
    a->m_action = [&] {
        if (depth++ == 0) signal->Emit();
    };
    // Runs in both emissions. The inner b removes c, the outer b finds no such connection and
    // changes nothing, and neither level reaches c.
    b->m_action = [&] { signal->Disconnect(c.get()); };
    signal->Emit();
    EXPECT_EQ(log, (Log{"a", "a", "b", "b"}));
    EXPECT_EQ(signal->ConnectionCount(), 2u);
}

TEST_F(EmissionSafety, SlotDestroyingTheSignalStopsTheEmission) {
    ConnectAll();
    b->m_action = [&] { signal.reset(); };
    CSignal0* raw = signal.get();
    raw->Emit();
    EXPECT_EQ(log, (Log{"a", "b"}));
    EXPECT_EQ(signal, nullptr);
    // Receivers forgot the signal: destroying them now touches nothing freed.
    a.reset();
    b.reset();
    c.reset();
}

TEST_F(EmissionSafety, NestedEmissionDestroyingTheSignalStopsBothLevels) {
    ConnectAll();
    int depth = 0;
    a->m_action = [&] {
        if (depth++ == 0) signal->Emit();
    };
    b->m_action = [&] { signal.reset(); };
    CSignal0* raw = signal.get();
    raw->Emit();
    // One a from each level and b from the inner one. When the inner Emit returns into the outer
    // a, the signal is already gone, so the outer level must not go on to b.
    EXPECT_EQ(log, (Log{"a", "a", "b"}));
}

// A toolbar's signal is forwarded by its window's signal to a panel whose slot
// deletes the window with its toolbar while both emissions still run.
class VideoWindow : public CSignalReceiver {
public:
    // Both signals are members, so they are destroyed before the CSignalReceiver base of the
    // window, which is itself a receiver of this first signal.
    CSignal2<int, int> m_sigToolbarClose;  // the toolbar's
    CSignal2<int, int> m_sigClose;         // the window's own
    VideoWindow() { m_sigToolbarClose.Connect(this, &VideoWindow::OnToolbarClose); }
    void OnToolbarClose(int user, int camera) { m_sigClose.Emit(user, camera); }
};

class VideoPanel : public CSignalReceiver {
public:
    std::unique_ptr<VideoWindow> m_window = std::make_unique<VideoWindow>();
    int m_closed = 0;
    VideoPanel() { m_window->m_sigClose.Connect(this, &VideoPanel::OnWindowClose); }
    void OnWindowClose(int, int) {
        ++m_closed;
        // Frees the window and both signals while their Emit calls and OnToolbarClose are still on
        // the stack. Only the panel survives.
        m_window.reset();
    }
};

TEST(EmissionSafetyChain, SlotDeletingTheOwnerOfTwoRunningSignals) {
    VideoPanel panel;
    // The call passes through OnToolbarClose and m_sigClose.Emit(5, 0) to OnWindowClose, then
    // returns through three functions whose objects no longer exist.
    panel.m_window->m_sigToolbarClose.Emit(5, 0);
    EXPECT_EQ(panel.m_closed, 1);
    EXPECT_EQ(panel.m_window, nullptr);
}

TEST_F(EmissionSafety, ThrowingSlotReleasesTheLockAndStopsTheEmission) {
    ConnectAll();
    a->m_action = [] { throw 1; };
    EXPECT_ANY_THROW(signal->Emit());
    EXPECT_EQ(log, (Log{"a"}));
    // Another thread can take the lock again.
    size_t count = 0;
    // The count is read on another thread because the lock is recursive: this thread could take it
    // again even if the throw had left it held.
    std::thread other([&] { count = signal->ConnectionCount(); });
    other.join();
    EXPECT_EQ(count, 3u);
    a->m_action = nullptr;
    signal->Emit();
    // The first a comes from the emission that threw. The full a, b, c after it shows that the
    // exception removed no connection.
    EXPECT_EQ(log, (Log{"a", "a", "b", "c"}));
}

}  // namespace
