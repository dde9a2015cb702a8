// Locking a picture's pixels for the effects operations: the lock object lives in a holder so
// that every way out of an operation unlocks the picture, and the view over the locked rows is
// built from it.
#pragma once

#include <cstdint>
#include <memory>

#include "draw/pixel_buffer_view.h"

class CPicture;
class IPixelLock;

// Lock modes handed to CPicture::pLockPixels.
namespace effects_lock_modes {
inline constexpr int32_t kStoredOrder = 0;
inline constexpr int32_t kBottomUp = 2;
}  // namespace effects_lock_modes

// Holds one pixel-lock object and ends it when replaced or destroyed.
class CPixelLockHolder {
public:
    CPixelLockHolder() = default;
    ~CPixelLockHolder() { Reset(); }
    CPixelLockHolder(const CPixelLockHolder&) = delete;
    CPixelLockHolder& operator=(const CPixelLockHolder&) = delete;

    // Ends the lock held so far and keeps `lock` (null: keeps none).
    void Reset(IPixelLock* lock = nullptr);
    IPixelLock* pGet() const { return m_pLock; }

private:
    IPixelLock* m_pLock = nullptr;
};

// The picture's pixels locked for writing in `mode`, the lock kept in `holder` (the one held
// before is ended). Null when there is no picture or it refuses the lock.
std::unique_ptr<CPixelBufferView> LockPixelBuffer(CPicture* picture, CPixelLockHolder& holder,
                                                  int32_t mode);
// Forgets the view and ends the holder's lock, which writes the pixels back.
void UnlockPixelBuffer(std::unique_ptr<CPixelBufferView>& view, CPixelLockHolder& holder);
