// IZEPTrait: the own interface of a Trait value (a line: style, thickness and colour), which
// may belong to a border description like a Coin, and IZEPTraitListener, a second party told
// of every change.
#pragma once

#include <cstdint>

#include "vm/protocol/vm_part_owner.h"
#include "vm/protocol/zep_couleur.h"

class IZEPTrait;

class IZEPTraitListener {
public:
    virtual void AddRef() = 0;                          // 0
    virtual void Release() = 0;                         // 1
    virtual void OnTraitChanged(IZEPTrait* trait) = 0;  // 2

protected:
    ~IZEPTraitListener() = default;
};

// A change tells the owner first (its primary slot 1), then the listener.
class IZEPTrait : public IZEPTypeInterface {
public:
    // 7: style 1, thickness 0.0, the colour opaque black and linked again.
    virtual void Reset() = 0;
    virtual int32_t nGetVersion() = 0;                                                     // 8: 3
    virtual int32_t nGetStyle(STPropertyContext* context, CXError* error) = 0;             // 9
    virtual void SetStyle(STPropertyContext* context, CXError* error, int32_t style) = 0;  // 10
    virtual double dGetThickness(STPropertyContext* context, CXError* error) = 0;          // 11
    virtual void SetThickness(STPropertyContext* context, CXError* error, double thickness) = 0;
    // 13: the colour's IZEPCouleur, no reference added.
    virtual IZEPCouleur* pGetCouleurInterface() = 0;
    virtual void SetOwner(IVMPartOwner* owner) = 0;  // 14: kept as given
    // 15: the new listener gets a reference and the old one is released, unless they are the
    // same.
    virtual void SetLinkedListener(IZEPTraitListener* listener) = 0;
    virtual CZEPCouleur* pGetCouleur() = 0;  // 16: no reference added

protected:
    ~IZEPTrait() = default;
};
