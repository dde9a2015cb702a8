// CDrawingComposante: the instance of the drawing component (61) on which every drawing
// function runs. It carries the calls' error object, the current drawing destination (set by
// beginning to draw, one reference held) and the instance-wide drawing mode. Every live
// instance is listed in the registry (drawing_composante_registry.h).
#pragma once

#include <cstdint>

#include "foundation/composante.h"
#include "vm/draw_mode_state.h"
#include "vm/zep_image.h"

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
