#pragma once

#include "CSignalBase.h"
#include "CSignalReceiver.h"
#include "CSlotConnection.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

// A typed signal: a member of the class that raises it. Emit calls every
// connected slot, in connection order, on the raising thread, while holding
// the signal's lock; each slot gets its own copies of the arguments.
//
// During an emission a slot may connect to the signal (the new slot is called
// later in the same emission), disconnect any connection (a removed
// connection is not called again, whichever it is), destroy any receiver,
// raise the signal again, or destroy the signal itself (the emission then
// stops without touching the signal again).
//
// Lock order: Connect, Disconnect and the signal's destruction take the
// signal's lock, then the receiver's; a receiver's destruction takes each
// signal's alone (CSignalReceiver). A receiver connected to a signal raised on
// another thread still disconnects from it first thing in its destructor, so
// that none of its slots runs while its members are destroyed.
template <typename... Args>
class CSignalBaseT : public CSignalBase {
public:
    using Connection = CSlotConnectionBase<Args...>;

    CSignalBaseT() : m_list(std::make_unique<List>()) {
        m_core->slotDisconnect = [](CSignalBase* signal, CSignalReceiver* receiver) {
            static_cast<CSignalBaseT*>(signal)->CSignalBaseT::SlotDisconnect(receiver);
        };
    }
    CSignalBaseT(const CSignalBaseT&) = delete;
    CSignalBaseT& operator=(const CSignalBaseT&) = delete;

    ~CSignalBaseT() override {
        CRecursiveSection& section = m_core->section;
        section.lock();
        DisconnectAll();
        // A receiver being destroyed on another thread may be waiting for the
        // lock to remove its connections: it finds the signal gone.
        m_core->signal = nullptr;
        if (Frame* frame = m_list->frames) {
            // Destroyed by one of its own slots: every running emission
            // stops, and the outermost one frees the list and lets go of the
            // core, whose lock it still holds.
            Frame* outermost = frame;
            for (; frame; frame = frame->outer) {
                frame->destroyed = true;
                outermost = frame;
            }
            outermost->remains = new Remains {std::move(m_core), std::move(m_list)};
        }
        section.unlock();
    }

    // Appends a connection to `object`'s member function `slot`, declared in
    // `object`'s class or one of its bases. Connecting twice gives two calls
    // per emission.
    template <typename Object, typename Owner, typename... Params>
    void Connect(Object* object, void (Owner::*slot)(Params...)) {
        static_assert(std::is_base_of_v<CSignalReceiver, Object>, "slots belong to a CSignalReceiver");
        static_assert(std::is_base_of_v<Owner, Object>, "the slot must be a member of the object's class");
        static_assert(sizeof...(Params) == sizeof...(Args) && std::is_invocable_v<decltype(slot), Owner*, Args&&...>,
                      "the slot must take the signal's arguments");
        if (!object) return;
        std::lock_guard<CRecursiveSection> lock(m_core->section);
        CSignalReceiver* receiver = object;
        m_list->items.push_back(Item(std::make_unique<CSlotConnection<Owner, decltype(slot), Args...>>(
            static_cast<Owner*>(object), receiver, slot)));
        receiver->SignalConnect(this);
    }

    void Emit(Args... args) {
        Emission emission(*this);
        List& list = *emission.list;
        // The count is read again after every slot: a connection added by a
        // slot is called in this emission too.
        // (Compared as addresses: the item count would cost a division.)
        for (size_t i = 0; list.items.data() + i != list.items.data() + list.items.size(); ++i) {
            const CSlotCall<Args...>& call = list.items[i].call;
            const auto invoke = call.invoke;
            if (!invoke) continue;  // removed during this emission
            // The slot's bytes are read before the slot runs, so a slot that
            // connects (and so may move the items) does not disturb its call.
            invoke(call.object, call.slot, args...);
            if (emission.frame.destroyed) return;
        }
    }

    // Removes the first connection to `receiver`. The receiver forgets this
    // signal only when that was its last connection here, so its destruction
    // still removes any other.
    void Disconnect(CSignalReceiver* receiver) {
        if (!receiver) return;
        std::lock_guard<CRecursiveSection> lock(m_core->section);
        auto& items = m_list->items;
        auto first = std::find_if(items.begin(), items.end(), [&](const Item& c) { return c.Receiver() == receiver; });
        if (first == items.end()) return;
        Remove(*first);
        Settle();
        const bool more = std::any_of(items.begin(), items.end(), [&](const Item& c) { return c.Receiver() == receiver; });
        if (!more) receiver->SignalDisconnect(this);
    }

    // Removes every connection, telling each receiver; run by the destructor.
    void DisconnectAll() {
        std::lock_guard<CRecursiveSection> lock(m_core->section);
        std::vector<CSignalReceiver*> receivers;
        for (Item& item : m_list->items) {
            if (!item.connection) continue;
            CSignalReceiver* receiver = item.Receiver();
            if (receiver && std::find(receivers.begin(), receivers.end(), receiver) == receivers.end())
                receivers.push_back(receiver);
            Remove(item);
        }
        Settle();
        // Each receiver is told once, when none of its connections is left:
        // once told, it may be destroyed on another thread without waiting
        // for this lock, so it must not be touched again.
        for (CSignalReceiver* receiver : receivers) receiver->SignalDisconnect(this);
    }

    void SlotDisconnect(CSignalReceiver* receiver) override {
        std::lock_guard<CRecursiveSection> lock(m_core->section);
        for (Item& item : m_list->items)
            if (item.connection && item.Receiver() == receiver) Remove(item);
        Settle();
    }

    void SlotDuplicate(const CSignalReceiver* oldReceiver, CSignalReceiver* newReceiver) override {
        std::lock_guard<CRecursiveSection> lock(m_core->section);
        auto& items = m_list->items;
        const size_t count = items.size();
        for (size_t i = 0; i < count; ++i) {
            if (!items[i].connection || items[i].Receiver() != oldReceiver) continue;
            if (auto copy = items[i].connection->Duplicate(newReceiver)) {
                items.push_back(Item(std::move(copy)));
                // Told, unlike the old design, so that its destruction
                // removes the copy too.
                newReceiver->SignalConnect(this);
            }
        }
    }

    // Live connections (for tests and diagnostics).
    size_t ConnectionCount() {
        std::lock_guard<CRecursiveSection> lock(m_core->section);
        return static_cast<size_t>(std::count_if(m_list->items.begin(), m_list->items.end(), [](const Item& c) { return c.connection != nullptr; }));
    }

private:
    struct List;

    // What a signal destroyed by one of its own slots leaves to its outermost
    // running emission, which frees it after letting go of the lock.
    struct Remains {
        std::shared_ptr<CSignalCore> core;
        std::unique_ptr<List> list;
    };

    // One running emission, linked to the ones it runs inside (same thread:
    // only the thread holding the lock emits). Three words: an emission
    // builds one every time.
    struct Frame {
        Frame* outer = nullptr;
        Remains* remains = nullptr;
        bool destroyed = false;
    };

    // A connection and, beside it, how to call it.
    struct Item {
        explicit Item(std::unique_ptr<Connection> c) : call(c->GetCall()), connection(std::move(c)) {}
        CSignalReceiver* Receiver() const { return connection ? connection->GetReceiver() : nullptr; }
        CSlotCall<Args...> call;
        std::unique_ptr<Connection> connection;  // null: removed while emitting
    };

    struct List {
        std::vector<Item> items;
        std::vector<std::unique_ptr<Connection>> retired;
        Frame* frames = nullptr;
        bool holes = false;
    };

    class Emission {
    public:
        explicit Emission(CSignalBaseT& signal) : section(&signal.m_core->section), list(signal.m_list.get()) {
            section->lock();
            frame.outer = list->frames;
            list->frames = &frame;
        }
        // Inline and short on the usual path; the rest out of line.
        ~Emission() {
            if (frame.destroyed) [[unlikely]] {
                EndDestroyed();
                return;
            }
            list->frames = frame.outer;
            if (!frame.outer && list->holes) [[unlikely]] Settle(*list);
            section->unlock();
        }
        Emission(const Emission&) = delete;
        Emission& operator=(const Emission&) = delete;

        CRecursiveSection* section;
        List* list;
        Frame frame;

    private:
        [[gnu::noinline, gnu::cold]] void EndDestroyed() {
            list->frames = frame.outer;  // the list lives until the outermost ends
            section->unlock();
            delete frame.remains;
        }
    };

    // A removed connection leaves a hole and is freed by Settle: at once
    // outside emissions, after the outermost one otherwise (its slot may be
    // the caller, and the loop must not see the list shift).
    void Remove(Item& item) {
        item.call = {};
        m_list->retired.push_back(std::move(item.connection));
        m_list->holes = true;
    }

    void Settle() {
        if (!m_list->frames) Settle(*m_list);
    }

    static void Settle(List& list) {
        if (!list.holes) return;
        auto& items = list.items;
        items.erase(std::remove_if(items.begin(), items.end(), [](const Item& c) { return !c.connection; }), items.end());
        list.retired.clear();
        list.holes = false;
    }

    std::unique_ptr<List> m_list;
};

template <typename... Args>
class CSignalT : public CSignalBaseT<Args...> {};

using CSignalBase0 = CSignalBaseT<>;
template <typename A1>
using CSignalBase1 = CSignalBaseT<A1>;
template <typename A1, typename A2>
using CSignalBase2 = CSignalBaseT<A1, A2>;
template <typename A1, typename A2, typename A3>
using CSignalBase3 = CSignalBaseT<A1, A2, A3>;

using CSignal0 = CSignalT<>;
template <typename A1>
using CSignal1 = CSignalT<A1>;
template <typename A1, typename A2>
using CSignal2 = CSignalT<A1, A2>;
template <typename A1, typename A2, typename A3>
using CSignal3 = CSignalT<A1, A2, A3>;
