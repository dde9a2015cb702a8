/*
 * Couples a picture's pixel lock to a holder and builds the view on top of that lock.
 */
#include "codecs/effects/pixel_lock_holder.h"

#include <new>

#include "draw/picture.h"
#include "draw/pixel_lock.h"

void CPixelLockHolder::Reset(IPixelLock* lock) {
    IPixelLock* previous = m_pLock;
    m_pLock = lock;
    // Resetting to the lock already held must not end it, hence the comparison.
    if (previous != nullptr && previous != lock) previous->Unlock();
}

std::unique_ptr<CPixelBufferView> LockPixelBuffer(CPicture* picture, CPixelLockHolder& holder,
                                                  int32_t mode) {
    if (picture == nullptr) return nullptr;
    IPixelLock* lock = picture->pLockPixels(mode, 1);
    holder.Reset(lock);
    if (lock == nullptr) return nullptr;
    std::unique_ptr<CPixelBufferView> view(new (std::nothrow) CPixelBufferView);
    if (view == nullptr) {
        holder.Reset();
        return nullptr;
    }
    view->InitFromLock(lock);
    return view;
}

void UnlockPixelBuffer(std::unique_ptr<CPixelBufferView>& view, CPixelLockHolder& holder) {
    // The view goes first, as it describes rows that belong to the lock.
    view.reset();
    holder.Reset();
}
