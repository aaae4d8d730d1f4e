#pragma once

#include "CScopedLock.h"
#include "CSignalBase.h"
#include "CSignalReceiver.h"
#include "CSlotConnection.h"

#include <algorithm>
#include <memory>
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
// signal's lock, then the receiver's; a receiver's destruction takes its own,
// then each signal's. A receiver connected to a signal raised on another
// thread therefore disconnects from it first thing in its destructor.
template <typename... Args>
class CSignalBaseT : public CSignalBase {
public:
    using Connection = CSlotConnectionBase<Args...>;

    CSignalBaseT() : m_list(std::make_unique<List>()) {}
    CSignalBaseT(const CSignalBaseT&) = delete;
    CSignalBaseT& operator=(const CSignalBaseT&) = delete;

    ~CSignalBaseT() override {
        m_section->lock();
        DisconnectAll();
        if (Frame* frame = m_list->frames) {
            // Destroyed by one of its own slots: every running emission
            // stops, and the outermost one frees the list and the section,
            // which it still holds.
            Frame* outermost = frame;
            for (; frame; frame = frame->outer) {
                frame->destroyed = true;
                outermost = frame;
            }
            CRecursiveSection* section = m_section.get();
            outermost->list = m_list.release();
            outermost->section = m_section.release();
            section->unlock();
            return;
        }
        m_section->unlock();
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
        CScopedLock lock(this);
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
        for (size_t i = 0; i < list.items.size(); ++i) {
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
        CScopedLock lock(this);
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
        CScopedLock lock(this);
        for (Item& item : m_list->items) {
            if (!item.connection) continue;
            if (CSignalReceiver* receiver = item.Receiver()) receiver->SignalDisconnect(this);
            Remove(item);
        }
        Settle();
    }

    void SlotDisconnect(CSignalReceiver* receiver) override {
        CScopedLock lock(this);
        for (Item& item : m_list->items)
            if (item.connection && item.Receiver() == receiver) Remove(item);
        Settle();
    }

    void SlotDuplicate(const CSignalReceiver* oldReceiver, CSignalReceiver* newReceiver) override {
        CScopedLock lock(this);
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
        CScopedLock lock(this);
        return static_cast<size_t>(std::count_if(m_list->items.begin(), m_list->items.end(), [](const Item& c) { return c.connection != nullptr; }));
    }

private:
    struct List;

    // One running emission, linked to the ones it runs inside (same thread:
    // only the thread holding the lock emits).
    struct Frame {
        Frame* outer = nullptr;
        bool destroyed = false;
        // Adopted from a destroyed signal by the outermost emission, which
        // deletes them (raw, so that an emission's end costs nothing more).
        List* list = nullptr;
        CRecursiveSection* section = nullptr;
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
        explicit Emission(CSignalBaseT& signal) : section(signal.m_section.get()), list(signal.m_list.get()) {
            section->lock();
            frame.outer = list->frames;
            list->frames = &frame;
        }
        ~Emission() {
            list->frames = frame.outer;
            if (!frame.destroyed) [[likely]] {
                if (!frame.outer) Settle(*list);
                section->unlock();
                return;
            }
            section->unlock();
            delete frame.list;
            delete frame.section;
        }
        Emission(const Emission&) = delete;
        Emission& operator=(const Emission&) = delete;

        CRecursiveSection* section;
        List* list;
        Frame frame;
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
        if (!list.holes) [[likely]] return;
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
