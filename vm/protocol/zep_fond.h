// IZEPFond: the own interface of a Fond value (a background: style, hatch, colour and
// gradient), and IZEPFondOwner, the link through which a background tells its owner that its
// style, hatch or colour changed.
#pragma once

#include <cstdint>

#include "vm/protocol/zep_degrade.h"

class CZEPDegrade;
class IZEPFond;

class IZEPFondOwner {
public:
    virtual void OnFondChanged(IZEPFond* fond) = 0;  // 0

protected:
    ~IZEPFondOwner() = default;
};

class IZEPFond : public IZEPTypeInterface {
public:
    virtual int32_t nGetVersion() = 0;  // 7: 2
    // 8: the colour's IZEPCouleur, no reference added.
    virtual IZEPCouleur* pGetCouleurInterface() = 0;
    virtual int32_t nGetStyle(STPropertyContext* context, CXError* error) = 0;  // 9
    // 10 and 12 notify the owner link.
    virtual void SetStyle(STPropertyContext* context, CXError* error, int32_t style) = 0;
    virtual int32_t nGetHatch(STPropertyContext* context, CXError* error) = 0;  // 11
    virtual void SetHatch(STPropertyContext* context, CXError* error, int32_t hatch) = 0;
    // 13: the gradient's IZEPDegrade with a reference added.
    virtual IZEPDegrade* pGetDegradeInterface() = 0;
    virtual void SetOwnerLink(IZEPFondOwner* link) = 0;  // 14: kept as given, no reference
    virtual CZEPCouleur* pGetCouleur() = 0;              // 15: no reference added
    // 16: the gradient object with a reference added.
    virtual CZEPDegrade* pGetDegrade(STPropertyContext* context, CXError* error) = 0;

protected:
    ~IZEPFond() = default;
};
