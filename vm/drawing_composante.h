// CDrawingComposante: the instance of the drawing component (61) on which every drawing
// function runs. It carries the calls' error object, the current drawing destination (set by
// beginning to draw, one reference held) and the instance-wide drawing mode. Every live
// instance is listed in the registry (drawing_composante_registry.h).
#pragma once

#include <cstdint>

#include "foundation/composante.h"
#include "vm/draw_mode_state.h"
#include "vm/zep_image.h"

class CZEPCouleur;

class CDrawingComposante final : public CXComposante {
public:
    // Registers the instance; a registry that cannot grow fails the construction
    // (std::bad_alloc) and leaves the registry as it was.
    CDrawingComposante();

    int32_t nGetProtocol() override { return qx::vm::kComposanteProtocol; }
    int32_t nGetVersion() override { return qx::vm::kComposanteProtocolVersion; }
    int32_t nGetComposante() override { return kModuleNumber; }

    IZEPImage* pGetTarget() const { return m_pTarget; }
    // The instance takes a reference to the new destination (or null) and releases the old.
    void SetTarget(IZEPImage* target);
    CDrawModeState& rGetDrawMode() { return m_drawMode; }

    // Reads argument `position` (from 1) of the call in progress as a colour: a Couleur object
    // gives *object (borrowed for the call) and leaves *colour not given (0xFBADC0DE); a
    // boolean or 32-bit integer gives *colour and a null *object; anything else, or a failed
    // read, leaves both not given.
    void GetColourArg(int32_t position, uint32_t* colour, CZEPCouleur** object);

    // A destination goes away: its drawing is ended, then every registered instance that
    // draws on it forgets it and releases its reference.
    static void DetachTargetEverywhere(IZEPImage* target);

protected:
    // Leaves the registry, then releases the current destination.
    ~CDrawingComposante() override;

private:
    IZEPImage* m_pTarget = nullptr;
    CDrawModeState m_drawMode;
};

// The instance factory of component 61: a new instance, or std::bad_alloc once the memory is
// given back.
CXComposante* NewDrawingComposante();
