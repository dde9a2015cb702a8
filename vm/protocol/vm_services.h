// The services the VM hands the module at start, and the numbers by which the module asks
// for them. This header is the protocol between the module and the VM: the VM stand-in
// implements these interfaces and the module calls them, so slot order here is binding.
// Slots the module never calls are kept as placeholders so that the called ones keep their
// numbers.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CXError;
class IComposanteProxy;

namespace qx::vm {

// The VM's own entry point: (code, number) -> pointer-sized answer.
using VMExecutionFn = intptr_t (*)(int32_t code, intptr_t number);

// The code with which the module asks the VM's Execution for a service.
inline constexpr int32_t kVMServiceRequest = 3053;

// Service numbers, in the order the module asks for them.
enum VMService : int32_t {
    kServiceRunTimeKind = 1,
    kServiceLanguage = 2,
    kServiceUnused3 = 3,
    kServiceOptionFlags = 4,
    kServiceUnused5 = 5,
    kServiceServices = 7,
    kServiceUnused8 = 8,
    kServiceObjectManager = 9,
    kServiceUnused10 = 10,
    kServiceLocale = 12,
    kServiceStringAllocator = 13,
    kServiceUnused14 = 14,
    kServiceUnused15 = 15,
    kServiceUnused17 = 17,
    kServiceLanguageWord = 18,
    kServiceComposanteRegistry = 20,
};

}  // namespace qx::vm

// Owner of every string buffer shared by the module and the VM. Each buffer is preceded by a
// 16-byte header {flags, reference count, capacity in bytes, length in bytes} and has room
// for two bytes past its capacity.
class IVMStringAllocator {
public:
    virtual void Reserved0() {}
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    // Slot 3: frees the buffer whose header lies before `data`.
    virtual void Free(void* data) = 0;
    // Slot 4: stores a new buffer (count 1, flags 0, length 0) into *ppData; 0 on success,
    // otherwise an error code and *ppData unchanged.
    virtual int32_t nAllocate(void** ppData, int32_t capacityBytes, int32_t reserved) = 0;
    // Slot 5: grows the private buffer at *ppData to at least capacityBytes, keeping content,
    // length and flags; *ppData may move. 0 on success, otherwise an error code.
    virtual int32_t nReallocate(void** ppData, int32_t capacityBytes, int32_t reserved) = 0;

protected:
    ~IVMStringAllocator() = default;
};

// Locale rules of the VM: the code page of 8-bit text, comparison and mapping of texts.
class IVMLocale {
public:
    virtual void Reserved0() {}
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    // Slot 3: the code page of the VM's 8-bit text.
    virtual UINT nGetCodePage() = 0;
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual void Reserved6() {}
    // Slot 7: compares two texts (lengths -1 = zero-terminated); flags 1 ignore case,
    // 2 ignore accents. 1: a sorts first, 2: equal, 3: b sorts first, 0: failure.
    virtual int32_t nCompare(uint32_t locale, uint32_t flags, LPCWSTR a, int32_t lengthA, LPCWSTR b,
                             int32_t lengthB) = 0;
    virtual void Reserved8() {}
    virtual void Reserved9() {}
    virtual void Reserved10() {}
    virtual void Reserved11() {}
    virtual void Reserved12() {}
    // Slot 13: maps `source` (length -1 = zero-terminated) into `dest` so that texts equal
    // under nCompare with the same flags map to identical texts. Answers the units written
    // including the terminator, or the units needed when destSize is 0; 0 on failure.
    virtual int32_t nMapText(uint32_t locale, uint32_t flags, LPWSTR dest, int32_t destSize,
                             LPCWSTR source, int32_t sourceLength) = 0;
    virtual void Reserved14() {}
    virtual void Reserved15() {}
    virtual void Reserved16() {}
    virtual void Reserved17() {}
    // Slot 18: a value the text layout reads.
    virtual int32_t nGetLayoutValue() = 0;

protected:
    ~IVMLocale() = default;
};

// The VM's object manager: VM-side handles of module objects and new VM objects.
class IVMObjectManager {
public:
    virtual void Reserved0() {}
    // Slot 1: gives a module object (its IVMObject) its VM-side handle, an IVMObjectHandle
    // with one reference for the object (vm_object.h).
    virtual void* pGetObjectHandle(void* moduleObject) = 0;
    virtual void Reserved2() {}
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual void Reserved6() {}
    virtual void Reserved7() {}
    virtual void Reserved8() {}
    virtual void Reserved9() {}
    virtual void Reserved10() {}
    virtual void Reserved11() {}
    virtual void Reserved12() {}
    // Slot 13: a new VM object for values of EVMType 160 (argument 1): an IVMManagedObject
    // with one reference for the caller (vm_value_layout.h).
    virtual void* pNewObject(int32_t kind) = 0;

protected:
    ~IVMObjectManager() = default;
};

// Told when the module's image-library side starts and ends.
class IVMComposanteRegistry {
public:
    virtual void Reserved0() {}
    // Slot 1: the image-library side of that component was first initialised.
    virtual void OnLibraryStart(int32_t composante) = 0;
    // Slot 2: its last termination.
    virtual void OnLibraryEnd(int32_t composante) = 0;

protected:
    ~IVMComposanteRegistry() = default;
};

// Objects of other runtime components, by name.
class IVMServices {
public:
    virtual void Reserved0() {}
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    // Slot 6: the proxy of the named component (a reference for the caller), or null.
    virtual IComposanteProxy* pQueryComposanteProxy(int32_t proxyCode, int32_t composante,
                                                    LPCWSTR name, CXError* error) = 0;
    virtual void Reserved7() {}
    virtual void Reserved8() {}
    // Slot 9: a new object of the named component, or null.
    virtual void* pCreateComposanteObject(int32_t code, int32_t kind, int32_t a, int32_t b,
                                          LPCWSTR name, int32_t module, int32_t flags) = 0;
    // Slot 10: a value handed on to the browser host.
    virtual int32_t nGetServiceValue(int32_t a, int32_t b) = 0;

protected:
    ~IVMServices() = default;
};

// The protocol of every object that a component's pQueryProxy hands out.
class IComposanteProxy {
public:
    virtual int32_t nGetProtocol() = 0;    // slot 0
    virtual int32_t nGetVersion() = 0;     // slot 1
    virtual int32_t nGetComposante() = 0;  // slot 2
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual void Release() = 0;  // slot 6

protected:
    ~IComposanteProxy() = default;
};
