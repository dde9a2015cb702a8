/*
 * Gives each GDI+ image block an identity when it is created and makes the block the owner of its
 * bitmap, disposed on replacement or with the block.
 */
#include "codecs/gdiplus_image_data.h"

#include <cstdlib>
#include <ctime>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/kernel.h"

namespace {

// Seconds in the high word, a random and tick-count mix in the low one.
uint64_t nNewIdentity() {
    const auto low = static_cast<int32_t>((static_cast<uint32_t>(std::rand()) << 16) |
                                          (GetTickCount() & 0xFFFF));
    return (static_cast<uint64_t>(std::time(nullptr)) << 32) +
           static_cast<uint64_t>(static_cast<int64_t>(low));
}

}  // namespace

CGdiplusImageData::CGdiplusImageData(int32_t typeId) : m_nId(nNewIdentity()), m_nTypeId(typeId) {}

CGdiplusImageData::~CGdiplusImageData() {
    SetBitmap(nullptr);
}

void CGdiplusImageData::SetBitmap(GpBitmap* bitmap) {
    // Setting the bitmap already held must not dispose it, or the block would keep a dead pointer.
    if (m_pBitmap != nullptr && m_pBitmap != bitmap) GdipDisposeImage(m_pBitmap);
    m_pBitmap = bitmap;
}
