// The VM object that a Coin or a Trait may belong to (a "Cadre" border description): a
// language object (vm_object.h) whose primary interface hears every change of its parts.
// While the VM holds any reference to a part, the part holds one on its owner.
#pragma once

#include <cstdint>

class IVMPartOwner {
public:
    // 0: the owner's deleting destructor (the VM's own).
    virtual int32_t DeletingDestructor(uint32_t flags) = 0;
    // 1: a part's value changed.
    virtual void OnPartChanged() = 0;

protected:
    ~IVMPartOwner() = default;
};
