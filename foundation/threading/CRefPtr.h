#pragma once

#include <memory>
#include <type_traits>
#include <utility>

// A counted reference to a heap object (a worker task): the object is deleted,
// through the type it was made with, by whichever holder lets go last, on any
// thread. Copy and release are thread-safe; one CRefPtr object itself is not
// shared between threads without a lock.
//
// Wrap a fresh object once (CRefPtr<CWorkerTask>(new MyTask(...))) and copy
// the reference from then on: wrapping the same raw pointer twice would delete
// it twice.
template <typename T>
class CRefPtr {
public:
    CRefPtr() = default;
    template <typename U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    explicit CRefPtr(U* object) : m_object(object) {}
    template <typename U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    CRefPtr(const CRefPtr<U>& other) : m_object(other.m_object) {}
    template <typename U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    CRefPtr(CRefPtr<U>&& other) : m_object(std::move(other.m_object)) {}

    T* get() const { return m_object.get(); }
    T* operator->() const { return m_object.get(); }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Holders of the object, this one included; 0 for an empty reference.
    long UseCount() const { return m_object.use_count(); }
    void Release() { m_object.reset(); }

    friend bool operator==(const CRefPtr& a, const CRefPtr& b) { return a.m_object == b.m_object; }

private:
    template <typename U>
    friend class CRefPtr;

    std::shared_ptr<T> m_object;
};
