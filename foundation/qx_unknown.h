// CQXUnknown: the root of the runtime's reference-counted objects {virtual table, count}.
// The virtual destructor is the deleting destructor; Release frees the object at count 0.
#pragma once

#include <atomic>
#include <cstdint>

#include "vm/protocol/qx_object.h"

class CQXUnknown : public IQXObject {
public:
    ~CQXUnknown() override = default;

    // Atomic decrement; at 0 the object is deleted and 0 answered, otherwise the new count.
    int32_t Release() override {
        const int32_t count = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0) delete this;
        return count;
    }
    int32_t AddRef() { return m_nRefCount.fetch_add(1, std::memory_order_acq_rel) + 1; }
    int32_t nGetRefCount() const { return m_nRefCount.load(std::memory_order_acquire); }

protected:
    CQXUnknown() = default;
    // A copy is a new object: its holders take their own references.
    CQXUnknown(const CQXUnknown& other) : IQXObject(other), m_nRefCount(0) {}
    CQXUnknown& operator=(const CQXUnknown&) { return *this; }

private:
    std::atomic<int32_t> m_nRefCount{0};
};
