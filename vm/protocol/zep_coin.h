// IZEPCoin: the own interface of a Coin value, a corner of a border description (width and
// height). Its counting is owner-aware (a corner keeps its owner alive while referenced).
#pragma once

#include <cstdint>

#include "vm/protocol/vm_part_owner.h"
#include "vm/protocol/zep_type_interface.h"

class IZEPCoin : public IZEPTypeInterface {
public:
    virtual void Reset() = 0;           // 7: width and height 0.0
    virtual int32_t nGetVersion() = 0;  // 8: 2
    virtual double dGetWidth(STPropertyContext* context, CXError* error) = 0;  // 9
    // 10 and 12 tell the owner (its primary slot 1) when there is one.
    virtual void SetWidth(STPropertyContext* context, CXError* error, double width) = 0;
    virtual double dGetHeight(STPropertyContext* context, CXError* error) = 0;  // 11
    virtual void SetHeight(STPropertyContext* context, CXError* error, double height) = 0;
    virtual void SetOwner(IVMPartOwner* owner) = 0;  // 13: stored as given

protected:
    ~IZEPCoin() = default;
};
