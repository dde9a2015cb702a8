// TCountedRef: owns one reference to a counted object of the drawing layer (picture, effects
// object, drawing context, surface) and releases it when reset or destroyed.
#pragma once

#include <utility>

template <class T>
class TCountedRef {
public:
    TCountedRef() = default;
    // Takes over a reference the caller holds (null: none).
    explicit TCountedRef(T* object) : m_p(object) {}
    TCountedRef(TCountedRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    TCountedRef& operator=(TCountedRef&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.m_p, nullptr));
        return *this;
    }
    TCountedRef(const TCountedRef&) = delete;
    TCountedRef& operator=(const TCountedRef&) = delete;
    ~TCountedRef() { Reset(); }

    // A new reference to `object`, added here.
    static TCountedRef Share(T* object) {
        if (object != nullptr) object->AddRef();
        return TCountedRef(object);
    }

    // Releases the held reference and takes over `object`'s.
    void Reset(T* object = nullptr) {
        T* const previous = std::exchange(m_p, object);
        if (previous != nullptr) previous->Release();
    }
    // Hands the reference to the caller.
    T* pDetach() { return std::exchange(m_p, nullptr); }
    // A reference for the caller, added to the one held.
    T* pShare() const {
        if (m_p != nullptr) m_p->AddRef();
        return m_p;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};
