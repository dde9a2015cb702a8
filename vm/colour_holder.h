// The primary interface of the language types that own a colour through a colour link (Fond
// and Trait): slot 3 hands the colour out.
#pragma once

#include "vm/zep_object.h"

class CZEPCouleur;

class CZEPColourHolder : public CZEPObject {
public:
    // 3: the colour object with a reference added.
    virtual CZEPCouleur* pGetCouleurAddRef() = 0;

protected:
    ~CZEPColourHolder() = default;
};
