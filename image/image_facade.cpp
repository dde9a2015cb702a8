/*
 * Passes calls made through the image interface on to the CImage behind it, which holds the state
 * and does the work. Where the image deals in references, this layer takes pointers, and several
 * of its getters accept a null output and skip it. Reference counts matter in the calls that hand
 * objects out: the draw parameters get an extra count here, and a rendered image is released once
 * its interface has been taken. The two clip setters treat a null rectangle and the corner radii
 * differently, so they are not interchangeable.
 */
#include "image/image_facade.h"

#include "draw/model/draw_params.h"
#include "foundation/xstring.h"
#include "image/drawing/display_rect_for_mode.h"
#include "image/image.h"
#include "image/image_data.h"

// Deletes the facade alone: the image pointer is not owned, so neither the image nor its count is
// touched. The destructor is private, which is why the delete has to stand in a member.
void CImageFacade::Destroy() {
    delete this;
}

int32_t CImageFacade::AddRef() {
    return m_pImage->AddRef();
}

// The call can end the image and this facade with it, so the result is returned at once and no
// member may be read afterwards.
int32_t CImageFacade::Release() {
    return m_pImage->Release();
}

void CImageFacade::SetDrawParametersFrom(CDrawParams* object) {
    m_pImage->SetDrawParametersFrom(object);
}

void CImageFacade::SetSourceRect(const RECT* rect) {
    m_pImage->SetSourceRect(rect);
}

bool CImageFacade::bSetDisplayRect(const RECT* rect) {
    return m_pImage->bSetDisplayRect(rect);
}

SIZE* CImageFacade::GetSize(SIZE* size) {
    m_pImage->GetSize(size);
    return size;
}

int32_t CImageFacade::nGetFrameWidth() {
    return m_pImage->nGetFrameWidth();
}

int32_t CImageFacade::nGetFrameHeight() {
    return m_pImage->nGetFrameHeight();
}

void CImageFacade::SetCurrentFrame(int32_t index) {
    m_pImage->SetCurrentFrame(index);
}

void CImageFacade::Draw(HDC dc) {
    m_pImage->Draw(dc);
}

void CImageFacade::DrawForDevice(HDC dc) {
    m_pImage->DrawForDevice(dc);
}

HBITMAP CImageFacade::hGetBitmap() {
    return m_pImage->hGetBitmap();
}

CDrawParamsRef* CImageFacade::pGetDrawParameters() {
    CDrawParamsRef* params = m_pImage->pGetDrawParameters();
    // The caller gets a reference of its own and has to release it; a null result carries none.
    if (params) params->AddRef();
    return params;
}

CXString& CImageFacade::GetInfoText(CXString& text) {
    m_pImage->GetInfoText(text);
    return text;
}

HICON CImageFacade::hGetIcon() {
    return m_pImage->hGetIcon();
}

// The counterpart in the image has the number 23, so the two classes cannot be paired by their
// reserved numbers.
int32_t CImageFacade::Reserved22() {
    return m_pImage->Reserved23();
}

// A null rectangle leaves both the clip and the radii as they were.
void CImageFacade::SetClipRect(const RECT* rect) {
    if (!rect) return;
    m_pImage->SetClipRect(*rect);
    // Radii from an earlier SetClipRoundRect would otherwise stay in force and round the new plain
    // rectangle.
    m_pImage->SetCornerRadii(-1, -1);
}

int32_t CImageFacade::nSetEnabled(int32_t value) {
    return m_pImage->nSetEnabled(value);
}

void CImageFacade::GetDisplayRect(RECT* rect) {
    if (rect) *rect = m_pImage->rGetDisplayRect();
}

// The leading colons are needed: inside the class the plain name finds this one-argument member,
// which hides the free function.
bool CImageFacade::bGetDisplayRectForMode(RECT* rect) {
    return ::bGetDisplayRectForMode(*m_pImage, rect);
}

// Height comes before width here and in the free function. Both are int32_t, so swapped arguments
// would compile unnoticed.
bool CImageFacade::bCoversArea(int32_t height, int32_t width) {
    return ::bCoversArea(*m_pImage, height, width);
}

void CImageFacade::GetClipRect(RECT* rect) {
    if (rect) *rect = m_pImage->rGetClipRect();
}

bool CImageFacade::bGetResolution(int32_t* dpiX, int32_t* dpiY) {
    return m_pImage->bGetResolution(dpiX, dpiY);
}

IImageFacade* CImageFacade::pRenderToNewImageInterface(const SIZE* size, uint32_t background) {
    CImage* rendered = m_pImage->pRenderToNewImage(size, background);
    if (!rendered) return nullptr;
    // This relies on pGetInterface adding a count to the new image. Release then gives up the
    // count from the rendering and leaves the caller's; releasing first could end the image before
    // its interface is asked for.
    IImageFacade* facade = rendered->pGetInterface();
    rendered->Release();
    return facade;
}

// 0 is the answer both without a data block and for a block that keeps the default nGetId, so two
// images that both report 0 need not share data.
uint64_t CImageFacade::nGetDataId() {
    const CImageData* data = m_pImage->pGetData();
    return data ? data->nGetId() : 0;
}

// Unlike SetClipRect, a null rectangle does not end the call: the clip stays and the radii are
// still set, so the corners can be changed alone.
void CImageFacade::SetClipRoundRect(const RECT* rect, int32_t radiusX, int32_t radiusY) {
    if (rect) m_pImage->SetClipRect(*rect);
    m_pImage->SetCornerRadii(radiusX, radiusY);
}

void CImageFacade::GetClipRoundRect(RECT* rect, int32_t* radiusX, int32_t* radiusY) {
    if (rect) *rect = m_pImage->rGetClipRect();
    if (radiusX) *radiusX = m_pImage->nGetCornerRadiusX();
    if (radiusY) *radiusY = m_pImage->nGetCornerRadiusY();
}

void CImageFacade::SetTransparency(int32_t mode, uint32_t colour) {
    m_pImage->SetTransparency(mode, colour);
}

int32_t CImageFacade::nGetTypeId() {
    return m_pImage->nGetTypeId();
}

void CImageFacade::SetBlend(int32_t mode, int32_t alpha) {
    m_pImage->SetBlend(mode, alpha);
}

int32_t CImageFacade::nGetBitsPerPixel() {
    return m_pImage->nGetBitsPerPixel();
}

bool CImageFacade::bGetTag(int32_t tag, CVMValue* value) {
    return m_pImage->bGetTag(tag, value);
}

LPCWSTR CImageFacade::pGetTagList() {
    return m_pImage->pGetTagList();
}

bool CImageFacade::bSetTag(int32_t tag, const CVMValue* value, CXError* error) {
    return m_pImage->bSetTag(tag, value, error);
}

bool CImageFacade::bSaveFromDib(void* source, void* options, void* extra, CXError* error) {
    return m_pImage->bSaveFromDib(source, options, extra, error);
}

bool CImageFacade::bSaveWithMetadata(void* target, void* options, CXError* error) {
    return m_pImage->bSaveWithMetadata(target, options, error);
}

void CImageFacade::SetBlendEx(int32_t mode, int32_t parameter, int32_t ignored) {
    m_pImage->SetBlendEx(mode, parameter, ignored);
}

IImageEditor* CImageFacade::pCreateEditor() {
    return m_pImage->pCreateEditor();
}

int32_t CImageFacade::nGetPageCount() {
    return m_pImage->nGetPageCount();
}

int32_t CImageFacade::nGetCurrentPage() {
    return m_pImage->nGetCurrentPage();
}

bool CImageFacade::bSelectPage(int32_t index) {
    return m_pImage->bSelectPage(index);
}

IImageFacade* CImageFacade::pCloneInterface() {
    return m_pImage->pCloneInterface();
}

bool CImageFacade::bHasAlphaChannel() {
    return m_pImage->bHasAlphaChannel();
}

bool CImageFacade::bGetPixelBuffer(CImagePixelView* view) {
    return m_pImage->bGetPixelBuffer(view);
}

bool CImageFacade::bNeedsBackground() {
    return m_pImage->bNeedsBackground();
}

int32_t CImageFacade::nGetFrameCountX() {
    return m_pImage->nGetFrameCountX();
}

int32_t CImageFacade::nGetFrameCountY() {
    return m_pImage->nGetFrameCountY();
}

bool CImageFacade::bPlacementDependsOnSize() {
    return m_pImage->bPlacementDependsOnSize();
}

int32_t CImageFacade::nGetTransparencyMode() {
    return m_pImage->nGetTransparencyMode();
}

// ComputeFrameRect has to run before the rectangle is read. It also runs when rect is null, so
// such a call is not without effect.
void CImageFacade::GetFrameSourceRect(RECT* rect) {
    m_pImage->ComputeFrameRect();
    if (rect) *rect = m_pImage->rGetFrameSourceRect();
}

bool CImageFacade::bIsTransparent() {
    return m_pImage->bIsTransparent();
}

void CImageFacade::SetNoIntermediateBitmap() {
    m_pImage->SetNoIntermediateBitmap();
}

void CImageFacade::DrawFlippedWithGdiplus(HDC dc, int32_t x, int32_t y) {
    m_pImage->DrawFlippedWithGdiplus(dc, x, y);
}

void CImageFacade::DrawForDeviceEx(HDC dc, IBackgroundPainter* painter) {
    m_pImage->DrawForDeviceEx(dc, painter);
}

void CImageFacade::GetBlend(int32_t* mode, int32_t* parameter) {
    m_pImage->GetBlend(mode, parameter);
}

IImageFacade* CImageFacade::pDuplicateInterface() {
    return m_pImage->pDuplicateInterface();
}

const RGBQUAD* CImageFacade::pGetPalette() {
    return m_pImage->pGetPalette();
}

void CImageFacade::SetUserValue(int32_t value) {
    m_pImage->SetUserValue(value);
}

bool CImageFacade::bNextFrame(HWND window) {
    return m_pImage->bNextFrame(window);
}

// The result is the number from nStartAnimation, passed on whole and not reduced to true or false.
uint32_t CImageFacade::bStartAnimation(HWND window, uint32_t timerId) {
    return m_pImage->nStartAnimation(window, timerId);
}

bool CImageFacade::bOnAnimationTimer(uint32_t timerId) {
    return m_pImage->bOnAnimationTimer(timerId);
}

void CImageFacade::StopAnimation() {
    m_pImage->StopAnimation();
}

bool CImageFacade::bIsAnimationAtEnd() {
    return m_pImage->rGetAnimation().bIsAtEnd();
}

bool CImageFacade::bIsAnimated() {
    return m_pImage->rGetAnimation().bIsAnimated();
}

void CImageFacade::SetupAnimation(int32_t duration, int32_t loop, int32_t twoWays,
                                  int32_t reverse) {
    m_pImage->SetupAnimation(duration, loop, twoWays, reverse);
}

CImageAnimation* CImageFacade::pGetAnimation() {
    return &m_pImage->rGetAnimation();
}
