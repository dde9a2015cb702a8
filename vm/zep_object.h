// The object model of the language types. A language object begins with three interface
// pointers (its primary interface CZEPObject, IVMObjectEx and IVMObject, the address VM values
// of EVMType 111 hold), then its VM-side handle and its atomic reference count (1 at
// creation), then the type's own interface and data.
//
// TZEPObject gives every type the shared bodies of those interfaces. The primary interface is
// a template argument because a type may add primary slots (Fond and Trait: slot 3): the
// overriders that TZEPObject declares are laid out after the primary interface's own slots,
// never among them.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "foundation/vm_links.h"
#include "vm/protocol/vm_object.h"
#include "vm/type_pools.h"

// The primary interface: the object itself.
class CZEPObject {
public:
    // 0: destroys the object; flag bit 0 also gives its memory back (to the type's pool for
    // the pooled types). Answers 0.
    virtual int32_t DeletingDestructor(uint32_t flags) = 0;
    // 1: the object's size in bytes.
    virtual int32_t nGetObjectSize() = 0;
    virtual int32_t nGetObjectSize2() { return nGetObjectSize(); }  // 2

protected:
    ~CZEPObject() = default;
};

// The fields every language object shares, after its three interfaces.
template <class Primary>
class TZEPObjectHead : public Primary, public IVMObjectEx, public IVMObject {
protected:
    TZEPObjectHead() = default;
    // An object owns one reference to its handle.
    ~TZEPObjectHead() {
        if (m_pVMHandle != nullptr) m_pVMHandle->Release();
    }
    TZEPObjectHead(const TZEPObjectHead&) = delete;
    TZEPObjectHead& operator=(const TZEPObjectHead&) = delete;

    IVMObjectHandle* m_pVMHandle = nullptr;
    std::atomic<int32_t> m_nRefCount{1};
};

// Derived provides: static IVMTypeObject* pTypeId(); void CopyValue(Derived& source), which
// copies the value (and notifies its owner) when asked by IVMObject slot 24.
template <class Derived, class Own, class Primary = CZEPObject>
class TZEPObject : public TZEPObjectHead<Primary>, public Own {
public:
    CZEPObject* pGetObjectPointer() { return static_cast<Primary*>(this); }
    IVMObject* pGetVMObject() override { return static_cast<IVMObject*>(this); }
    IVMObjectEx* pGetVMObjectEx() { return static_cast<IVMObjectEx*>(this); }
    Own* pGetOwn() { return static_cast<Own*>(this); }
    int32_t nGetRefCount() const { return this->m_nRefCount.load(); }

    // Asks the VM's object manager for the handle when there is none yet; true when a handle
    // exists afterwards.
    bool bEnsureVMHandle() {
        if (this->m_pVMHandle == nullptr && gpVMObjectManager != nullptr) {
            this->m_pVMHandle = static_cast<IVMObjectHandle*>(
                gpVMObjectManager->pGetObjectHandle(static_cast<IVMObject*>(this)));
        }
        return this->m_pVMHandle != nullptr;
    }

    // ---- Counting (IVMObject, IVMObjectEx and the own interface share these) ----
    int32_t AddRef() override { return nAddRefObject(); }
    int32_t Release() override { return nReleaseObject(); }
    void* pGetMain() override {
        AddRef();
        return pGetObjectPointer();
    }
    IVMObjectEx* pGetMainEx() override {
        AddRef();
        return pGetVMObjectEx();
    }
    int32_t bTrue() override { return 1; }
    void Reserved4() override {}
    void Reserved5() override {}

    // ---- IVMObject ----
    int32_t nGetKind() override { return 14; }
    void* pGetObject() override { return pGetObjectPointer(); }
    IVMTypeObject* nGetTypeId() override { return Derived::pTypeId(); }
    IVMObjectHandle* pGetVMHandle() override { return this->m_pVMHandle; }
    void SetVMHandle(IVMObjectHandle* handle) override { this->m_pVMHandle = handle; }
    IVMObject* pSelf() override { return pGetVMObject(); }
    int32_t bQueryType(void** out, IVMTypeObject* type, intptr_t a, intptr_t b) override {
        if (out != nullptr) *out = nullptr;
        if (this->m_pVMHandle != nullptr) return this->m_pVMHandle->bQueryType(out, type, a, b);
        IVMTypeObject* const id = Derived::pTypeId();
        if (id == nullptr || type == nullptr) return 0;
        if (type != id && id->bDerivesFrom(type) == 0) return 0;
        if (out != nullptr) *out = pGetObjectPointer();
        return 1;
    }
    void* pCastTo(IVMTypeObject* type) override {
        return type != nullptr && type == Derived::pTypeId() ? pGetObjectPointer() : nullptr;
    }
    int32_t bIsSelf(IVMObject* other) override { return other == pGetVMObject() ? 1 : 0; }
    // Without a handle there is nothing to describe: *out = 0.
    int32_t nDescribe(intptr_t a, intptr_t b, intptr_t* out) override {
        intptr_t answer = 0;
        if (this->m_pVMHandle != nullptr) {
            answer = this->m_pVMHandle->nDescribe(pGetVMObject(), Derived::pTypeId(),
                                                  this->nGetObjectSize(), a, b);
        }
        if (out != nullptr) *out = answer;
        return 0;
    }
    void* pGetTypeInterface() override { return pGetOwn(); }
    void CopyFrom(intptr_t /*a*/, intptr_t /*b*/, IVMObject* source) override {
        if (source == nullptr) return;
        IVMTypeObject* const id = Derived::pTypeId();
        if (id != nullptr && source->pCastTo(id) == nullptr) return;  // another type
        auto* object = static_cast<Primary*>(source->pGetObject());
        if (object == nullptr || object == pGetObjectPointer()) return;
        static_cast<Derived*>(this)->CopyValue(static_cast<Derived&>(*object));
    }
    intptr_t nHandleCall3(intptr_t a, intptr_t b, intptr_t c) override {
        return bEnsureVMHandle() ? this->m_pVMHandle->nCall3(a, c, b) : 0;
    }
    intptr_t nHandleCall2() override { return bEnsureVMHandle() ? this->m_pVMHandle->nCall2() : 0; }
    int32_t ReleaseAgain() override { return pGetVMObject()->Release(); }

    // ---- IVMObjectEx ----
    int32_t nGetKindEx() override { return 5; }
    IVMObject* pGetVMObjectAddRef() override {
        AddRef();
        return pGetVMObject();
    }
    int32_t nConstant41() override { return 41; }
    int32_t bIsSameObject(IVMObjectEx* other) override {
        if (other == nullptr) return 0;
        IVMObject* object = other->pGetVMObjectAddRef();
        if (object != nullptr) object->Release();
        return object == pGetVMObject() ? 1 : 0;
    }

protected:
    TZEPObject() = default;
    ~TZEPObject() = default;

    // The plain count: Release destroys the object (primary slot 0, flag 1) at 0 and answers
    // that slot's result, otherwise the count before the decrement.
    int32_t nAddRefObject() { return this->m_nRefCount.fetch_add(1) + 1; }
    int32_t nReleaseObject() {
        const int32_t before = this->m_nRefCount.fetch_sub(1);
        if (before == 1) return this->DeletingDestructor(1);
        return before;
    }
};

// A new object of a pooled type: a block from its pool, zero-filled, then constructed. Null
// when there is no memory.
template <class T, class... Args>
T* pNewPooledObject(EPooledType pool, Args&&... args) {
    void* block = TypePool(pool).pAlloc(sizeof(T));
    if (block == nullptr) return nullptr;
    std::memset(block, 0, sizeof(T));
    return ::new (block) T(static_cast<Args&&>(args)...);
}

// The other half of a pooled type's deleting destructor: the block back to its pool.
inline void FreePooledBlock(EPooledType pool, void* block) {
    TypePool(pool).Free(block);
}
