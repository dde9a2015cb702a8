/*
 * Ties each drawing component instance to its current destination and lets a destination that goes
 * away be dropped by all of them together. Construction enters the instance in the shared registry
 * and destruction takes it out, so DetachTargetEverywhere can walk the live ones. A non-null
 * m_pTarget stands for one reference, which SetTarget exchanges and the detach gives back.
 * GetColourArg is separate: it reads the arguments of the call in progress.
 */
#include "component/drawing_composante.h"

#include <new>

#include "component/drawing_composante_registry.h"
#include "draw/model/colour.h"
#include "vm/couleur_type.h"
#include "vm/protocol/vm_context.h"
#include "vm/vm_value.h"

CDrawingComposante::CDrawingComposante() {
    if (!bRegisterDrawingComposante(this)) throw std::bad_alloc();
}

CDrawingComposante::~CDrawingComposante() {
    // Leaves the registry first, so a detach can no longer find this instance while its reference
    // is being released.
    UnregisterDrawingComposante(this);
    SetTarget(nullptr);
}

void CDrawingComposante::SetTarget(IZEPImage* target) {
    if (target == m_pTarget) return;
    // Taken before the old destination is released, since that release might drop the last other
    // reference to the new one.
    if (target != nullptr) target->AddRef();
    IZEPImage* const previous = m_pTarget;
    m_pTarget = target;
    if (previous != nullptr) previous->Release();
}

void CDrawingComposante::DetachTargetEverywhere(IZEPImage* target) {
    if (target == nullptr) return;
    target->Invalidate(nullptr, FALSE);
    target->EndDrawing(1);

    struct Detach {
        IZEPImage* target;
        int32_t references = 0;
    } detach{target};
    ForEachDrawingComposante(
        [](CDrawingComposante* instance, void* context) {
            auto* d = static_cast<Detach*>(context);
            if (instance->m_pTarget != d->target) return;
            // Cleared directly because SetTarget would release under the lock. Two instances on
            // this destination give references = 2, hence two releases after the walk.
            instance->m_pTarget = nullptr;
            ++d->references;
        },
        &detach);
    // The references go once the lock is left: a destination's release may call back into the
    // module.
    for (int32_t i = 0; i < detach.references; ++i)
        target->Release();
}

void CDrawingComposante::GetColourArg(int32_t position, uint32_t* colour, CZEPCouleur** object) {
    *colour = kColourNotGiven;
    *object = nullptr;
    STCallContext* const call = pGetCallContext();
    if (call == nullptr || call->pContext == nullptr) return;

    CVMValue value;
    if (call->pContext->bReadArgumentEx(position, call->nCallHandle, value.pGetRecord(),
                                        pGetError()) == 0) {
        return;
    }
    if (value.nGetTypeWord() == kVMObject) {
        IVMObject* vmObject = nullptr;
        value.rGetBehaviour().nGetPayload(value.pGetBody(), &vmObject);
        if (vmObject != nullptr && gpCouleurTypeId != nullptr &&
            vmObject->pCastTo(gpCouleurTypeId) != nullptr) {
            *object = pCouleurOf(vmObject);
            return;
        }
    }
    // Also reached by an object that is not a Couleur, not just by plain values.
    value.nGetWord(colour);
}

// The VM calls this through the descriptor: no exception may reach it, so a failure to make
// or register the instance answers null.
CXComposante* NewDrawingComposante() {
    try {
        return new CDrawingComposante();
    } catch (...) {
        return nullptr;
    }
}
