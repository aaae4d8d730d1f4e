#pragma once

#include "CSignalReceiver.h"

#include <cstring>
#include <memory>
#include <utility>

// What an emission needs to call one slot, kept by value in the signal's list
// so that a call costs no more loads than a virtual call: the object, the
// member function's bytes and a function that knows their types.
template <typename... Args>
struct CSlotCall {
    using Member = void (CSignalReceiver::*)();
    void (*invoke)(void* object, const unsigned char* slot, Args... args) = nullptr;
    void* object = nullptr;
    alignas(Member) unsigned char slot[sizeof(Member)] = {};
};

// One connection of a signal with the argument list Args: a receiving object
// and one of its member functions.
template <typename... Args>
class CSlotConnectionBase {
public:
    virtual ~CSlotConnectionBase() = default;
    // The same call as Emit, for the signal's list.
    virtual CSlotCall<Args...> GetCall() const = 0;
    // The receiving object's CSignalReceiver part: its identity everywhere.
    virtual CSignalReceiver* GetReceiver() const = 0;
    // Calls the slot with the connection's own copies of the arguments. Uses
    // nothing of the connection once the slot has returned.
    virtual void Emit(Args... args) = 0;
    virtual std::unique_ptr<CSlotConnectionBase> Clone() const = 0;
    // The same slot bound to another receiver of the same class; null when
    // `receiver` is null or of another class.
    virtual std::unique_ptr<CSlotConnectionBase> Duplicate(CSignalReceiver* receiver) const = 0;
};

// Owner is the class that declares the slot; the object may be of a class
// derived from it.
template <typename Owner, typename Slot, typename... Args>
class CSlotConnection final : public CSlotConnectionBase<Args...> {
public:
    CSlotConnection(Owner* object, CSignalReceiver* receiver, Slot slot)
        : m_object(object), m_receiver(receiver), m_slot(slot) {}

    CSignalReceiver* GetReceiver() const override { return m_receiver; }

    void Emit(Args... args) override { (m_object->*m_slot)(std::move(args)...); }

    CSlotCall<Args...> GetCall() const override {
        static_assert(sizeof(Slot) == sizeof(typename CSlotCall<Args...>::Member), "member function pointers differ in size");
        CSlotCall<Args...> call;
        call.invoke = &Invoke;
        call.object = m_object;
        std::memcpy(call.slot, &m_slot, sizeof(Slot));
        return call;
    }
    std::unique_ptr<CSlotConnectionBase<Args...>> Clone() const override {
        return std::make_unique<CSlotConnection>(m_object, m_receiver, m_slot);
    }

    std::unique_ptr<CSlotConnectionBase<Args...>> Duplicate(CSignalReceiver* receiver) const override {
        auto* object = dynamic_cast<Owner*>(receiver);
        if (!object) return nullptr;
        return std::make_unique<CSlotConnection>(object, receiver, m_slot);
    }

private:
    static void Invoke(void* object, const unsigned char* bytes, Args... args) {
        Slot slot;
        std::memcpy(&slot, bytes, sizeof(Slot));
        (static_cast<Owner*>(object)->*slot)(std::move(args)...);
    }

    Owner* m_object;
    CSignalReceiver* m_receiver;
    Slot m_slot;
};
