/*
 * Checks the plain behaviour of signals on one thread: call order, argument passing, and how
 * connections come and go. Recorders connected to a signal append to a shared log, so one
 * comparison shows which slots ran, in what order and with what text. The lifetime tests use inner
 * blocks to destroy a receiver or a signal at a chosen point, then emit or count connections to
 * see what is left.
 */
#include "CSignal.h"
#include "Recorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

TEST(Signal, EmitWithoutConnectionsCallsNothing) {
    CSignal0 signal;
    signal.Emit();
    EXPECT_EQ(signal.ConnectionCount(), 0u);
}

TEST(Signal, SlotsRunInConnectionOrderAndTwiceWhenConnectedTwice) {
    Log log;
    Recorder a(log, "a"), b(log, "b");
    CSignal1<std::string> signal;
    signal.Connect(&a, &Recorder::OnText);
    signal.Connect(&b, &Recorder::OnText);
    signal.Connect(&a, &Recorder::OnText);
    signal.Emit("x");
    EXPECT_EQ(log, (Log{"a:x", "b:x", "a:x"}));
}

TEST(Signal, EachSlotGetsItsOwnCopyOfTheArguments) {
    Log log;
    Recorder a(log, "a"), b(log, "b");
    CSignal1<std::string> signal;
    signal.Connect(&a, &Recorder::OnText);  // changes its copy
    signal.Connect(&b, &Recorder::OnText);
    // Recorder::OnText overwrites its parameter after logging it, so a shared argument would show
    // up as "b:changed by a".
    signal.Emit("sent");
    EXPECT_EQ(log, (Log{"a:sent", "b:sent"}));
}

TEST(Signal, ThreeArguments) {
    Log log;
    Recorder a(log, "a");
    CSignal3<int, bool, std::string> signal;
    signal.Connect(&a, &Recorder::OnThree);
    signal.Emit(7, true, "!");
    // OnThree writes the number, then t or f for the flag, then the text: 7, true and "!" give
    // "7t!".
    EXPECT_EQ(log, (Log{"a:7t!"}));
}

// The receiver records a signal once however many connections it has there, so its destructor's
// single request to `first` has to remove both of them while leaving the one to b.
TEST(Signal, DestroyingAReceiverRemovesAllItsConnectionsAndKeepsOthers) {
    Log log;
    Recorder b(log, "b");
    CSignal0 first, second;
    {
        Recorder a(log, "a");
        first.Connect(&a, &Recorder::OnPing);
        first.Connect(&a, &Recorder::OnPing);
        second.Connect(&a, &Recorder::OnPing);
        first.Connect(&b, &Recorder::OnPing);
    }
    first.Emit();
    second.Emit();
    EXPECT_EQ(log, (Log{"b"}));
    EXPECT_EQ(first.ConnectionCount(), 1u);
    EXPECT_EQ(second.ConnectionCount(), 0u);
}

// The signal dies first here, so the receiver's destructor must find it gone. There is no value to
// compare: the test passes by finishing without a fault.
TEST(Signal, DestroyingASignalLetsItsReceiversForgetIt) {
    Log log;
    auto a = std::make_unique<Recorder>(log, "a");
    {
        CSignal0 signal;
        signal.Connect(a.get(), &Recorder::OnPing);
    }
    a.reset();  // must not reach the destroyed signal (AddressSanitizer builds catch it)
    SUCCEED();
}

TEST(Signal, DisconnectRemovesTheFirstConnectionAndIgnoresStrangers) {
    Log log;
    Recorder a(log, "a"), b(log, "b"), stranger(log, "s");
    CSignal0 signal;
    signal.Connect(&a, &Recorder::OnPing);
    signal.Connect(&b, &Recorder::OnPing);
    // A receiver that was never connected and a null pointer both leave the list as it is.
    signal.Disconnect(&stranger);
    signal.Disconnect(nullptr);
    signal.Disconnect(&a);
    signal.Emit();
    EXPECT_EQ(log, (Log{"b"}));
}

// With two connections, Disconnect removes one; the receiver must still know
// the signal, or its destruction would leave the other connection calling a
// destroyed object.
TEST(Signal, DisconnectLeavesNoConnectionToADestroyedReceiver) {
    Log log;
    CSignal0 signal;
    {
        Recorder a(log, "a");
        signal.Connect(&a, &Recorder::OnPing);
        signal.Connect(&a, &Recorder::OnPing);
        signal.Disconnect(&a);
        signal.Emit();
        // One of the two connections is gone, so the emission calls a once.
        EXPECT_EQ(log, (Log{"a"}));
    }
    EXPECT_EQ(signal.ConnectionCount(), 0u);
    signal.Emit();
    EXPECT_EQ(log, (Log{"a"}));
}

class Derived : public Recorder {
public:
    using Recorder::Recorder;
};

// The slot pointer belongs to Recorder while the object is a Derived, so the connection has to
// accept an object of a class derived from the slot's own.
TEST(Signal, SlotDeclaredInABaseClass) {
    Log log;
    Derived d(log, "d");
    CSignal0 signal;
    signal.Connect(&d, &Recorder::OnPing);
    signal.Emit();
    EXPECT_EQ(log, (Log{"d"}));
}

TEST(Signal, SlotDuplicateCopiesConnectionsToAnotherReceiver) {
    Log log;
    Recorder a(log, "a");
    CSignal0 signal;
    signal.Connect(&a, &Recorder::OnPing);
    {
        Recorder b(log, "b");
        // The copy is appended, so b is called after a. It must also be recorded in b, or
        // destroying b would leave the signal calling a dead object.
        signal.SlotDuplicate(&a, &b);
        signal.Emit();
        EXPECT_EQ(log, (Log{"a", "b"}));
    }
    // The copy went with b.
    log.clear();
    signal.Emit();
    EXPECT_EQ(log, (Log{"a"}));
}

}  // namespace
