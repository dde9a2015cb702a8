// IZEPDegrade: the own interface of a Dégradé value: up to four colours, an angle and the
// positions of the third and fourth colour. Its setters notify nobody.
#pragma once

#include <cstdint>

#include "vm/protocol/zep_couleur.h"

class IZEPDegrade : public IZEPTypeInterface {
public:
    virtual int32_t nGetVersion() = 0;  // 7: 1
    // 8, 9, 12, 15: colour N's IZEPCouleur with a reference added.
    virtual IZEPCouleur* pGetColour1() = 0;
    virtual IZEPCouleur* pGetColour2() = 0;
    virtual int32_t nGetAngle(STPropertyContext* context, CXError* error) = 0;             // 10
    virtual void SetAngle(STPropertyContext* context, CXError* error, int32_t angle) = 0;  // 11
    virtual IZEPCouleur* pGetColour3() = 0;                                                // 12
    virtual int32_t nGetPosition3(STPropertyContext* context, CXError* error) = 0;         // 13
    virtual void SetPosition3(STPropertyContext* context, CXError* error, int32_t position) = 0;
    virtual IZEPCouleur* pGetColour4() = 0;                                         // 15
    virtual int32_t nGetPosition4(STPropertyContext* context, CXError* error) = 0;  // 16
    virtual void SetPosition4(STPropertyContext* context, CXError* error, int32_t position) = 0;
    // 18: 4 when colour 4 is not opaque black or its position is not 0, else 3 when that holds
    // for colour 3, else 2.
    virtual int32_t nGetColourCount() = 0;
    // 19 to 22: colour N's object with a reference added.
    virtual CZEPCouleur* pGetColourObject1(STPropertyContext* context, CXError* error) = 0;
    virtual CZEPCouleur* pGetColourObject2(STPropertyContext* context, CXError* error) = 0;
    virtual CZEPCouleur* pGetColourObject3(STPropertyContext* context, CXError* error) = 0;
    virtual CZEPCouleur* pGetColourObject4(STPropertyContext* context, CXError* error) = 0;

protected:
    ~IZEPDegrade() = default;
};
