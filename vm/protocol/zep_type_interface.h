// The first seven slots of every language type's own interface (IZEPCouleur, IZEPCoin,
// IZEPDegrade, IZEPFond, IZEPTrait): the word after a language object's reference count.
// Slots 0, 1, 3, 4 and 5 share names and answers with IVMObject's, so that one body serves
// them all.
#pragma once

#include <cstdint>

#include "vm/protocol/vm_object.h"

class CXError;
struct STPropertyContext;

class IZEPTypeInterface {
public:
    virtual int32_t AddRef() = 0;   // 0
    virtual int32_t Release() = 0;  // 1
    // 2: the object's IVMObjectEx with a reference added.
    virtual IVMObjectEx* pGetMainEx() = 0;
    virtual int32_t bTrue() = 0;   // 3: 1
    virtual void Reserved4() = 0;  // 4
    virtual void Reserved5() = 0;  // 5
    // 6: the object's IVMObject, no reference added.
    virtual IVMObject* pGetVMObject() = 0;

protected:
    ~IZEPTypeInterface() = default;
};
