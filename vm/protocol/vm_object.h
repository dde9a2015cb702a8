// What the VM sees of a language object (a module object or one of the VM's own that follows
// the same model): IVMObject, the interface a value of EVMType 111 holds, and IVMObjectEx,
// with the VM's type objects and the VM-side handles those interfaces hand around. Both
// sides call these slots, so their order is binding.
//
// Every language object begins with three interface pointers: its primary interface, its
// IVMObjectEx and its IVMObject (pLanguageObjectInterfaces below).
#pragma once

#include <cstdint>

#include "vm/protocol/vm_value_layout.h"

class IVMObject;
class IZEPCouleur;
class IZEPImage;

// A type id: the VM's object for a registered type.
class IVMTypeObject {
public:
    virtual void Reserved0() {}
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    // Slot 5: non-zero when this type is `type` or derives from it.
    virtual int32_t bDerivesFrom(IVMTypeObject* type) = 0;

protected:
    ~IVMTypeObject() = default;
};

// The VM-side handle of a language object, made by the object manager (IVMObjectManager
// slot 1) with one reference for the object, which releases it when it is destroyed.
class IVMObjectHandle : public IVMValueObject {
public:
    // Slot 2: the handle's own operation (the object's IVMObject slot 26).
    virtual intptr_t nCall2() = 0;
    // Slot 3: the object's IVMObject slot 25 (a, b, c) arrives as (a, c, b).
    virtual intptr_t nCall3(intptr_t a, intptr_t c, intptr_t b) = 0;
    virtual void Reserved4() {}
    // Slot 5: decides IVMObject slot 13 for an object that has a handle.
    virtual int32_t bQueryType(void** out, IVMTypeObject* type, intptr_t a, intptr_t b) = 0;
    // Slot 6: the answer of IVMObject slot 16.
    virtual intptr_t nDescribe(IVMObject* object, IVMTypeObject* type, int32_t objectSize,
                               intptr_t a, intptr_t b) = 0;

protected:
    ~IVMObjectHandle() = default;
};

// Slots 0 and 1 (IVMValueObject): AddRef; Release, which answers the count before the
// decrement, or the destruction's answer when the count reaches 0.
class IVMObject : public IVMValueObject {
public:
    // 2: the object (its primary interface) with a reference added.
    virtual void* pGetMain() = 0;
    virtual int32_t bTrue() = 0;     // 3: 1
    virtual void Reserved4() = 0;    // 4
    virtual void Reserved5() = 0;    // 5
    virtual int32_t nGetKind() = 0;  // 6: 14
    // 7: the object (its primary interface), no reference added.
    virtual void* pGetObject() = 0;
    // 8: the type id the VM gave the object's type.
    virtual IVMTypeObject* nGetTypeId() = 0;
    virtual IVMObjectHandle* pGetVMHandle() = 0;            // 9
    virtual void SetVMHandle(IVMObjectHandle* handle) = 0;  // 10: stored as given
    virtual IVMObject* pSelf() = 0;                         // 11
    virtual void Reserved12() {}
    // 13: *out = null; with a handle, the handle's slot 5 decides; otherwise, when `type` is
    // the object's type id or that id derives from it, *out = the object and the answer is 1.
    virtual int32_t bQueryType(void** out, IVMTypeObject* type, intptr_t a, intptr_t b) = 0;
    // 14: the object when `type` is its type id, else null.
    virtual void* pCastTo(IVMTypeObject* type) = 0;
    virtual int32_t bIsSelf(IVMObject* other) = 0;  // 15
    // 16: *out = the handle's slot 6 answer (0 without a handle); answers 0.
    virtual int32_t nDescribe(intptr_t a, intptr_t b, intptr_t* out) = 0;
    virtual int32_t Reserved17(intptr_t, intptr_t) { return 0; }
    virtual int32_t Reserved18(intptr_t, intptr_t) { return 0; }
    virtual int32_t Reserved19() { return 0; }
    virtual int32_t nNotImplemented20() { return static_cast<int32_t>(0x80000003); }
    virtual void Reserved21(intptr_t) {}
    virtual int32_t Reserved22() { return 0; }
    // 23: the type's own interface, or null for types without one.
    virtual void* pGetTypeInterface() = 0;
    // 24: copies the value of the source (an object of the same type) into this object.
    virtual void CopyFrom(intptr_t a, intptr_t b, IVMObject* source) = 0;
    // 25: makes sure the handle exists, then its slot 3 with (a, c, b); 0 without a handle.
    virtual intptr_t nHandleCall3(intptr_t a, intptr_t b, intptr_t c) = 0;
    // 26: makes sure the handle exists, then its slot 2; 0 without a handle.
    virtual intptr_t nHandleCall2() = 0;
    virtual int32_t Reserved27(intptr_t) { return 0; }
    // 28: this interface's slot 1.
    virtual int32_t ReleaseAgain() = 0;
    virtual int32_t nNotImplemented29() { return static_cast<int32_t>(0x80000003); }
    // 30: *out = 2; answers out.
    virtual int32_t* pGetTwo(int32_t* out) {
        *out = 2;
        return out;
    }

protected:
    ~IVMObject() = default;
};

// The second interface of a language object (78 slots; those not named answer 0).
class IVMObjectEx {
public:
    virtual int32_t AddRef() = 0;   // 0
    virtual int32_t Release() = 0;  // 1
    // Slots 0 to 5 are those of IVMObject (same names, same answers).
    virtual void* pGetMain() = 0;      // 2
    virtual int32_t bTrue() = 0;       // 3
    virtual void Reserved4() = 0;      // 4
    virtual void Reserved5() = 0;      // 5
    virtual int32_t nGetKindEx() = 0;  // 6: 5
    virtual intptr_t ExSlot7() { return 0; }
    virtual intptr_t ExSlot8() { return 0; }
    virtual intptr_t ExSlot9() { return 0; }
    virtual intptr_t ExSlot10() { return 0; }
    // 11: the object's IVMObject, with a reference added.
    virtual IVMObject* pGetVMObjectAddRef() = 0;
    virtual intptr_t ExSlot12() { return 0; }
    virtual intptr_t ExSlot13() { return 0; }
    virtual intptr_t ExSlot14() { return 0; }
    virtual intptr_t ExSlot15() { return 0; }
    virtual intptr_t ExSlot16() { return 0; }
    virtual intptr_t ExSlot17() { return 0; }
    virtual intptr_t ExSlot18() { return 0; }
    virtual intptr_t ExSlot19() { return 0; }
    virtual intptr_t ExSlot20() { return 0; }
    virtual intptr_t ExSlot21() { return 0; }
    virtual intptr_t ExSlot22() { return 0; }
    virtual intptr_t ExSlot23() { return 0; }
    virtual intptr_t ExSlot24() { return 0; }
    virtual int32_t nConstant41() = 0;  // 25: 41
    // 26: 0 for null; otherwise whether other's slot 11 answer (released again) is this
    // object's IVMObject.
    virtual int32_t bIsSameObject(IVMObjectEx* other) = 0;
    virtual intptr_t ExSlot27() { return 0; }
    virtual intptr_t ExSlot28() { return 0; }
    virtual intptr_t ExSlot29() { return 0; }
    virtual intptr_t ExSlot30() { return 0; }
    virtual intptr_t ExSlot31() { return 0; }
    virtual intptr_t ExSlot32() { return 0; }
    virtual intptr_t ExSlot33() { return 0; }
    virtual intptr_t ExSlot34() { return 0; }
    virtual intptr_t ExSlot35() { return 0; }
    virtual intptr_t ExSlot36() { return 0; }
    virtual intptr_t ExSlot37() { return 0; }
    virtual intptr_t ExSlot38() { return 0; }
    virtual intptr_t ExSlot39() { return 0; }
    virtual intptr_t ExSlot40() { return 0; }
    // 41 (Image only): the image's IZEPImage with a reference added.
    virtual IZEPImage* pGetDestination() { return nullptr; }
    virtual intptr_t ExSlot42() { return 0; }
    virtual intptr_t ExSlot43() { return 0; }
    virtual intptr_t ExSlot44() { return 0; }
    virtual intptr_t ExSlot45() { return 0; }
    virtual intptr_t ExSlot46() { return 0; }
    virtual intptr_t ExSlot47() { return 0; }
    virtual intptr_t ExSlot48() { return 0; }
    virtual intptr_t ExSlot49() { return 0; }
    virtual intptr_t ExSlot50() { return 0; }
    virtual intptr_t ExSlot51() { return 0; }
    virtual intptr_t ExSlot52() { return 0; }
    virtual intptr_t ExSlot53() { return 0; }
    virtual intptr_t ExSlot54() { return 0; }
    virtual intptr_t ExSlot55() { return 0; }
    virtual intptr_t ExSlot56() { return 0; }
    virtual intptr_t ExSlot57() { return 0; }
    virtual intptr_t ExSlot58(intptr_t, intptr_t) { return 0; }
    virtual intptr_t ExSlot59() { return 0; }
    virtual intptr_t ExSlot60() { return 0; }
    virtual intptr_t ExSlot61() { return 0; }
    virtual intptr_t ExSlot62() { return 0; }
    virtual intptr_t ExSlot63() { return 0; }
    // 64 (Couleur only): the colour's IZEPCouleur with a reference added.
    virtual IZEPCouleur* pGetColour() { return nullptr; }
    virtual intptr_t ExSlot65() { return 0; }
    virtual intptr_t ExSlot66() { return 0; }
    virtual intptr_t ExSlot67(intptr_t) { return 0; }
    virtual intptr_t ExSlot68() { return 0; }
    virtual intptr_t ExSlot69() { return 0; }
    virtual intptr_t ExSlot70() { return 0; }
    virtual intptr_t ExSlot71() { return 0; }
    virtual intptr_t ExSlot72() { return 0; }
    virtual intptr_t ExSlot73() { return 0; }
    virtual intptr_t ExSlot74() { return 0; }
    virtual intptr_t ExSlot75() { return 0; }
    virtual intptr_t ExSlot76() { return 0; }
    virtual intptr_t ExSlot77() { return 0; }

protected:
    ~IVMObjectEx() = default;
};

// The three interfaces a language object begins with, found from its address.
struct STLanguageObjectInterfaces {
    void* pPrimary;
    IVMObjectEx* pEx;
    IVMObject* pObject;
};
inline STLanguageObjectInterfaces pLanguageObjectInterfaces(void* object) {
    auto* words = static_cast<unsigned char*>(object);
    return {object, reinterpret_cast<IVMObjectEx*>(words + sizeof(void*)),
            reinterpret_cast<IVMObject*>(words + 2 * sizeof(void*))};
}
