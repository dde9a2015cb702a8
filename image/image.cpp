/*
 * Holds what the image classes share: lifetime, facade, draw parameters, data block and animation,
 * while size, loading and drawing come from derived classes through virtual calls such as GetSize
 * and pNewDibData. The draw parameters are shared by reference count and steer the frame grid,
 * alignment and transparency. ComputeFrameRect turns their current frame into a source rectangle,
 * and the animation moves that frame on. SetupAnimation takes the frame count from the draw
 * parameters, so these must be set before it; nStartAnimation then sets the timer and
 * bOnAnimationTimer advances with each tick.
 */
#include "image/image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "draw/model/draw_params.h"
#include "foundation/image_library_errors.h"
#include "foundation/module_def.h"
#include "foundation/xerror.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "image/image_facade.h"
#include "image/metadata/metadata_segment.h"
#include "platform/win32/user.h"
#include "platform/win32/window_timers.h"

CImage::CImage(CImageLibrary* owner) : m_pOwner(owner) {}

// The timer goes first, so that no tick is left pending for a dying image. Each pointer is cleared
// before its object is released, so nothing reached from that release finds the old value in the
// field.
CImage::~CImage() {
    StopAnimation();
    if (m_pDrawParams) std::exchange(m_pDrawParams, nullptr)->Release();
    if (m_pFacade) std::exchange(m_pFacade, nullptr)->Destroy();
    DetachData();
}

// The facade is made on the first call and reused. The added reference counts on the image, not on
// the facade, and none is added when the facade could not be allocated.
IImageFacade* CImage::pGetInterface() {
    IImageFacade* facade = m_pFacade ? m_pFacade : CreateInterface();
    if (facade) AddRef();
    return facade;
}

int32_t CImage::AddRef() {
    return m_nRefCount.fetch_add(1, std::memory_order_acq_rel) + 1;
}

int32_t CImage::Release() {
    const int32_t count = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    // No member may be touched after this, which is why the count is returned from a local.
    if (count == 0) delete this;
    return count;
}

IImageFacade* CImage::CreateInterface() {
    // Overwrites the field without freeing an earlier facade, so pGetInterface calls it only while
    // the field is null.
    m_pFacade = new (std::nothrow) CImageFacade(this);
    return m_pFacade;
}

void CImage::SetDrawParametersFrom(CDrawParams* object) {
    if (m_pDrawParams) std::exchange(m_pDrawParams, nullptr)->Release();
    if (!object) return;
    // Only counted parameters can be shared; plain ones belong to their caller.
    m_pDrawParams = dynamic_cast<CDrawParamsRef*>(object->pGetParams());
    // When the parameters are not of the counted kind the cast gives null, and the image is left
    // without draw parameters.
    if (m_pDrawParams) m_pDrawParams->AddRef();
}

void CImage::SetDrawParameters(CDrawParamsRef* params) {
    // The new reference is taken before the old one is dropped, so passing the object already held
    // cannot delete it.
    if (params) params->AddRef();
    CDrawParamsRef* previous = std::exchange(m_pDrawParams, params);
    if (previous) previous->Release();
}

int32_t CImage::nGetFrameWidth() {
    SIZE size = {0, 0};
    GetSize(&size);
    // Integer division drops the remainder: a 100 pixel bitmap with 3 frames gives 33.
    // SetFrameCounts keeps the divisor at 1 or more. Columns set only in the draw parameters are
    // not counted here.
    return size.cx / m_nFrameCountX;
}

int32_t CImage::nGetFrameHeight() {
    SIZE size = {0, 0};
    GetSize(&size);
    return size.cy / m_nFrameCountY;
}

void CImage::SetCurrentFrame(int32_t index) {
    if (m_pDrawParams) m_pDrawParams->nSetCurrentFrame(index);
}

CDrawParamsRef* CImage::pGetDrawParameters() {
    return m_pDrawParams;
}

bool CImage::bPlacementDependsOnSize() {
    return m_pDrawParams ? m_pDrawParams->bPlacementDependsOnSize() : false;
}

bool CImage::bNeedsBackground() {
    return nGetTransparencyMode() != kTransparencyNone || bIsTransparent();
}

bool CImage::bLoadInfo(CStreamHolder* stream, int32_t kind, CXError* error) {
    return bLoadFromStream(stream, kind, error);
}

bool CImage::bSaveFromDib(void*, void*, void*, CXError* error) {
    if (error) error->SetError(gModuleDef, kImageErrorNotSupported);
    return false;
}

bool CImage::bSaveWithMetadata(void*, void*, CXError* error) {
    if (error) error->SetError(gModuleDef, kImageErrorNotSupported);
    return false;
}

IImageEditor* CImage::pCreateEditor() {
    return nullptr;  // the editable image is not part of the image library yet
}

void CImage::DrawFlippedWithGdiplus(HDC, int32_t, int32_t) {}

IImageFacade* CImage::pCloneInterface() {
    CImage* clone = pClone();
    if (!clone) return nullptr;
    IImageFacade* facade = clone->pGetInterface();
    // The clone starts with its creator's reference and pGetInterface adds the caller's, so the
    // first is given up here. If no facade was made, this release deletes the clone and the caller
    // gets null.
    clone->Release();
    return facade;
}

IImageFacade* CImage::pDuplicateInterface() {
    CImage* copy = pDuplicate();
    if (!copy) return nullptr;
    IImageFacade* facade = copy->pGetInterface();
    copy->Release();
    return facade;
}

void CImage::ComputeFrameRect() {
    uint32_t columns = static_cast<uint32_t>(m_nFrameCountX);
    uint32_t rows = static_cast<uint32_t>(m_nFrameCountY);
    uint32_t frame = 0;
    int32_t inset = 0;
    if (m_pDrawParams) {
        // The image's own grid has priority; the draw parameters are asked only for a side that
        // has a single frame.
        if (columns == 1) columns = static_cast<uint32_t>(m_pDrawParams->nGetFrameColumns());
        if (rows == 1) rows = static_cast<uint32_t>(m_pDrawParams->nGetFrameRows());
        frame = static_cast<uint32_t>(m_pDrawParams->nGetCurrentFrame());
        inset = m_pDrawParams->nGetSourceInset();
    }
    // Guards the divisions and the remainder below.
    if (columns == 0) columns = 1;
    if (rows == 0) rows = 1;
    // Frames run left to right, then down, from 0: in a grid of 4 by 2, frame 5 is column 1, row
    // 1. Frame 9 would be row 2 and is held to row 1, with its column still 1.
    const uint32_t column = frame % columns;
    uint32_t row = frame / columns;
    if (row > rows - 1) row = rows - 1;

    SIZE size = {0, 0};
    GetSize(&size);
    // A reference, so the limits applied below stay in m_sourceRect after this call.
    RECT& source = m_sourceRect;
    const bool whole =
        source.left <= 0 && source.top <= 0 && source.right >= size.cx && source.bottom >= size.cy;
    if (int64_t{source.right} > int64_t{source.left} + size.cx)
        source.right = source.left + size.cx;
    if (int64_t{source.bottom} > int64_t{source.top} + size.cy)
        source.bottom = source.top + size.cy;
    if (source.top < 0) source.top = 0;
    if (source.left < 0) source.left = 0;

    int32_t frameWidth = source.right - source.left;
    int32_t frameHeight = std::abs(source.bottom - source.top);
    // Only a source covering the whole bitmap is divided by the grid. A smaller source is already
    // the size of one frame: {10, 10, 50, 50} stays 40 by 40.
    if (whole) {
        frameWidth /= static_cast<int32_t>(columns);
        frameHeight /= static_cast<int32_t>(rows);
    }
    // The step between frames comes from the bitmap, not from the source: with 400 pixels in 4
    // columns, column 2 of a source starting at 10 begins at 10 + 200 = 210.
    const int32_t x =
        source.left + size.cx / static_cast<int32_t>(columns) * static_cast<int32_t>(column);
    const int32_t y = source.top + size.cy / static_cast<int32_t>(rows) * static_cast<int32_t>(row);
    // The inset is taken from all four sides, so an inset of 1 makes a 100 pixel frame 98 wide.
    m_frameSourceRect = {x + inset, y + inset, x + frameWidth - inset, y + frameHeight - inset};
}

void CImage::AlignDisplayRect(int32_t width, int32_t height) {
    if (!m_pDrawParams) return;
    const uint32_t flags = m_pDrawParams->nGetDisplayFlags();
    if ((flags & 0xF0000) == 0) return;
    const int32_t displayWidth = m_displayRect.right - m_displayRect.left;
    const int32_t displayHeight = m_displayRect.bottom - m_displayRect.top;
    if (flags & CDrawParams::kAlignBottom) {
        // Only the origin moves; right and bottom keep their values. In a display 100 high, an
        // image 40 high moves down by 60, or by 30 when centred. One 140 high moves up by 20 when
        // centred.
        m_displayRect.top += displayHeight - height;
    } else if (flags & CDrawParams::kCentreVertically) {
        m_displayRect.top += (displayHeight - height) / 2;
    }
    if (flags & CDrawParams::kAlignRight) {
        m_displayRect.left += displayWidth - width;
    } else if (flags & CDrawParams::kCentreHorizontally) {
        m_displayRect.left += (displayWidth - width) / 2;
    }
}

int32_t CImage::nGetTransparencyMode() const {
    // Without draw parameters the image's own mode is not consulted, whereas nGetTransparentColor
    // does fall back to the image's own colour.
    if (!m_pDrawParams) return kTransparencyNone;
    const int32_t mode = m_pDrawParams->nGetTransparencyMode();
    return mode == CDrawParams::kTransparencyImage ? m_nTransparencyMode : mode;
}

void CImage::nGetTransparentColor(uint32_t* colour) const {
    if (!colour) return;
    if (!m_pDrawParams ||
        m_pDrawParams->nGetTransparencyMode() == CDrawParams::kTransparencyImage) {
        *colour = m_nTransparentColour;
        return;
    }
    ColourValue value;
    m_pDrawParams->GetTransparentColour(&value);
    *colour = value.nValue;
}

void CImage::AttachData(CImageData* data) {
    // Taken before the old block is released, so attaching the block already held keeps it alive.
    if (data) data->AddRef();
    CImageData* previous = std::exchange(m_pData, data);
    if (previous) previous->Release();
}

void CImage::DetachData() {
    if (m_pData) std::exchange(m_pData, nullptr)->Release();
}

bool CImage::bSetDibData(const BITMAPINFO* header, uint32_t headerBytes, const uint8_t* bits,
                         uint32_t bitsBytes, const uint8_t* maskStart, uint16_t bitCount,
                         bool ignoreMask) {
    CImageData* block = pNewDibData();
    // The kind check is what makes the cast to CDibData below valid.
    if (!block || block->nGetKind() != kImageDataDib) return false;
    auto& data = static_cast<CDibData&>(*block);
    if (!header || headerBytes < sizeof(BITMAPINFOHEADER)) return false;
    CByteBlock headerCopy = pAllocBytes(headerBytes, false);
    if (!headerCopy) return false;
    std::memcpy(headerCopy.get(), header, headerBytes);
    const BITMAPINFOHEADER& info = header->bmiHeader;

    // The rows the header describes must all be there: a shorter block from the codec is
    // completed with zeros instead of being read past its end later.
    const bool uncompressed = info.biCompression == BI_RGB || info.biCompression == BI_BITFIELDS;
    // Compressed rows have no size that follows from the dimensions, so there the given byte count
    // alone decides.
    const uint64_t rowBytes = uncompressed ? nDibPixelBytes(info) : 0;
    // If the header needs 320 bytes and 300 are given, 320 are allocated and the last 20 stay
    // zero.
    const uint64_t bytes = rowBytes > bitsBytes ? rowBytes : bitsBytes;
    CByteBlock bitsCopy = pAllocBytes(bytes, bytes > bitsBytes);
    if (!bitsCopy) return false;
    if (bits && bitsBytes) std::memcpy(bitsCopy.get(), bits, bitsBytes);

    // Both copies exist by now, so a failed allocation cannot leave a new header without its rows.
    data.SetHeader(std::move(headerCopy), headerBytes);
    data.SetBits(std::move(bitsCopy), bytes);
    if (maskStart && bits && !(bitCount == 32 && ignoreMask) && maskStart >= bits &&
        maskStart < bits + bitsBytes) {
        // Kept as an offset because maskStart points into the caller's buffer, not into the copy.
        // A mask start outside the given bits is ignored.
        data.SetMaskPlane(static_cast<uint64_t>(maskStart - bits), false);
    }
    data.SetSize(info.biWidth, info.biHeight);
    return true;
}

void CImage::SetTransparency(int32_t mode, uint32_t colour) {
    m_nTransparencyMode = mode;
    if (colour != kColourNotGiven) m_nTransparentColour = colour;
}

int32_t CImage::nSetEnabled(int32_t value) {
    // Answers the previous value, so a caller can put it back later.
    return std::exchange(m_nOffscreenComposition, value);
}

void CImage::CopyCloneFields(CImage& clone) const {
    // A clone keeps the metadata; the payload bytes stay shared.
    if (m_pSegments) clone.rEnsureMetadataSegmentList().CopyFrom(*m_pSegments);
    clone.m_nTransparentColour = m_nTransparentColour;
    clone.m_nTransparencyMode = m_nTransparencyMode;
    clone.m_nFrameCountX = m_nFrameCountX;
    clone.m_nFrameCountY = m_nFrameCountY;
    // The display and clip rectangles, draw parameters, animation and data block are not copied
    // here.
    clone.m_sourceRect = m_sourceRect;
}

uint32_t CImage::nStartAnimation(HWND window, uint32_t timerId) {
    // An image has one timer at a time, so a running one is stopped before its id and window are
    // overwritten.
    if (m_nAnimationTimer != 0) StopAnimation();
    m_animation.Reset();
    if (!m_animation.bIsAnimated()) return 0;
    m_hAnimationWindow = window;
    m_nAnimationTimer =
        static_cast<uint32_t>(SetTimer(window, timerId, m_animation.nGetInterval(), nullptr));
    return m_nAnimationTimer;
}

bool CImage::bOnAnimationTimer(uint32_t timerId) {
    if (m_nAnimationTimer == 0 || timerId != m_nAnimationTimer) return false;
    // A window timer repeats at a fixed interval, so it is ended and set again with the interval
    // the animation gives after advancing. The id is zeroed first and stays 0 when no frame
    // remains.
    KillTimer(m_hAnimationWindow, m_nAnimationTimer);
    m_nAnimationTimer = 0;
    // At the end no timer is set again; the window is kept.
    if (bNextFrame(m_hAnimationWindow))
        m_nAnimationTimer = static_cast<uint32_t>(
            SetTimer(m_hAnimationWindow, timerId, m_animation.nGetInterval(), nullptr));
    return true;
}

bool CImage::bNextFrame(HWND window) {
    if (!m_animation.bAdvance()) return false;
    SetCurrentFrame(m_animation.nGetCurrentFrame());
    // The frame advances even without a window; only the repaint request is left out. FALSE leaves
    // the background unerased.
    if (window != nullptr) InvalidateRect(window, &m_displayRect, FALSE);
    return true;
}

void CImage::StopAnimation() {
    // After an animation has run to its end the timer is already 0, so its state and window are
    // left as they are.
    if (m_nAnimationTimer == 0) return;
    KillTimer(m_hAnimationWindow, m_nAnimationTimer);
    m_nAnimationTimer = 0;
    m_animation.Reset();
    m_hAnimationWindow = nullptr;
}

void CImage::SetupAnimation(int32_t duration, int32_t loop, int32_t twoWays, int32_t reverse) {
    m_animation.SetDefaultDuration(static_cast<uint32_t>(duration));
    m_animation.SetLoop(loop != 0);
    m_animation.SetTwoWays(twoWays != 0);
    m_animation.SetReverse(reverse != 0);
    const int32_t columns = m_pDrawParams ? m_pDrawParams->nGetFrameColumns() : 1;
    const int32_t rows = m_pDrawParams ? m_pDrawParams->nGetFrameRows() : 1;
    // Multiplied in 64 bits and capped: 65536 by 65536 frames would overflow 32 bits and becomes
    // INT32_MAX.
    m_animation.SetFrameCount(
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(columns) * rows, INT32_MAX)));
}
