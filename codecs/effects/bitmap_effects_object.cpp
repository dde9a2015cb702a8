/*
 * Gives the effects object its lifetime and its two ways of locking. LockOwner and
 * LockOwnerWithAlpha serve one operation through a holder the caller supplies, while pLock keeps a
 * view in the object until Unlock or the destructor. nGetPixel and SetPixelColour work on that
 * kept view alone, so they return 0 unless pLock has succeeded first.
 */
#include "codecs/effects/bitmap_effects_object.h"

#include <new>

#include "codecs/effects/pixel_routines.h"

CBitmapEffects* pNewBitmapEffects(CPicture* owner) {
    if (owner == nullptr) return nullptr;
    return new (std::nothrow) CBitmapEffectsObject(owner);
}

CBitmapEffectsObject::~CBitmapEffectsObject() {
    // Ends a pLock that was never matched by Unlock.
    UnlockPixelBuffer(m_pLockedView, m_lock);
}

int32_t CBitmapEffectsObject::AddRef() {
    return m_nReferences.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t CBitmapEffectsObject::Release() {
    // The count is kept in a local because the member is gone after the delete; acquire-release
    // ordering makes other threads' earlier writes visible to the deleting one.
    const int32_t count = m_nReferences.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) delete this;
    return count;
}

std::unique_ptr<CPixelBufferView> CBitmapEffectsObject::LockOwner(CPixelLockHolder& holder,
                                                                  int32_t mode) const {
    auto view = LockPixelBuffer(m_pOwner, holder, mode);
    if (view == nullptr || !bIsEffectsView(*view)) {
        view.reset();
        holder.Reset();
    }
    return view;
}

std::unique_ptr<CPixelBufferView> CBitmapEffectsObject::LockOwnerWithAlpha(
    CPixelLockHolder& holder) const {
    auto view = LockOwner(holder, effects_lock_modes::kStoredOrder);
    if (view != nullptr && view->bHasAlpha == 0) {
        view.reset();
        holder.Reset();
    }
    return view;
}

int32_t CBitmapEffectsObject::nReserved(intptr_t, intptr_t) {
    return 0;
}

CPixelBufferView* CBitmapEffectsObject::pLock() {
    // The explicit lock does not nest: a second pLock gets null and the first view stays valid.
    if (m_pLockedView != nullptr) return nullptr;
    m_pLockedView = LockOwner(m_lock);
    return m_pLockedView.get();
}

bool CBitmapEffectsObject::Unlock() {
    if (m_pLockedView == nullptr) return false;
    UnlockPixelBuffer(m_pLockedView, m_lock);
    return true;
}

int32_t CBitmapEffectsObject::nGetPixel(const POINT* point, PackedColour* colour) {
    if (m_pLockedView == nullptr || point == nullptr) return 0;
    return bReadPixelAt(*m_pLockedView, *point, colour) ? 1 : 0;
}

int32_t CBitmapEffectsObject::SetPixelColour(const POINT* point, const PackedColour* colour) {
    // The point is checked before its address is computed, so nothing is written outside the view.
    if (m_pLockedView == nullptr || point == nullptr || colour == nullptr ||
        !m_pLockedView->bContains(point))
        return 0;
    StorePixel(*m_pLockedView, m_pLockedView->pPixelAtPoint(point), *colour);
    return 1;
}
