// CXCountedRef: one counted reference to an object with AddRef and Release (the module's
// CQXUnknown objects and COM interfaces alike), released when the holder goes.
#pragma once

#include <utility>

template <typename T>
class CXCountedRef {
public:
    CXCountedRef() = default;
    // Takes a new reference to `object` (null allowed).
    explicit CXCountedRef(T* object) : m_pObject(object) {
        if (m_pObject) m_pObject->AddRef();
    }
    CXCountedRef(const CXCountedRef& other) : CXCountedRef(other.m_pObject) {}
    CXCountedRef(CXCountedRef&& other) noexcept
        : m_pObject(std::exchange(other.m_pObject, nullptr)) {}
    CXCountedRef& operator=(CXCountedRef other) noexcept {
        std::swap(m_pObject, other.m_pObject);
        return *this;
    }
    ~CXCountedRef() { Reset(); }

    // Takes over a reference the caller already holds.
    static CXCountedRef Adopt(T* object) {
        CXCountedRef ref;
        ref.m_pObject = object;
        return ref;
    }

    void Reset() {
        if (T* object = std::exchange(m_pObject, nullptr)) object->Release();
    }
    T* pGet() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }

private:
    T* m_pObject = nullptr;
};
