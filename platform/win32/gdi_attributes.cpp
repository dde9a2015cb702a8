// The drawing attributes of a DC: raster mode, background, colours, fill mode, arc direction,
// stretch mode, brush origin and the DC pen and brush colours.
#include <mutex>

#include "platform/win32/gdi_dc.h"
#include "platform/win32/kernel.h"

using namespace qx::gdi;

namespace {

// Sets an integer attribute when `valid`, answering the previous value (or 0 on failure).
template <typename T, typename Member>
T Exchange(HDC handle, Member member, T value, bool valid) {
    // The lock spans the lookup, the read and the write, so the value returned is exactly the one
    // this call replaced and the DC found stays the one being changed.
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    // An unknown handle takes precedence over a bad value when both apply. Either way the stored
    // attribute stays as it was.
    if (dc == nullptr || !valid) {
        SetLastError(dc == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return T{};
    }
    const T previous = dc->state.*member;
    dc->state.*member = value;
    return previous;
}

// Answers T{} for an unknown DC. For the int attributes read here that is 0, which none of the
// matching setters accepts, so a caller can tell it from a stored mode.
template <typename T, typename Member>
T Read(HDC handle, Member member) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    return dc == nullptr ? T{} : dc->state.*member;
}

// Colours have their own pair of helpers because 0 is black, a legal colour, and so cannot signal
// failure; CLR_INVALID does. The new colour is stored as given, with no range check.
COLORREF ExchangeColour(HDC handle, COLORREF DcState::*member, COLORREF colour) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    if (dc == nullptr) return CLR_INVALID;
    const COLORREF previous = dc->state.*member;
    dc->state.*member = colour;
    return previous;
}

COLORREF ReadColour(HDC handle, COLORREF DcState::*member) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    return dc == nullptr ? CLR_INVALID : dc->state.*member;
}

}  // namespace

QX_PLATFORM_API int WINAPI SetROP2(HDC dc, int rop2) {
    // R2_BLACK is 1 and R2_WHITE is 16, so 0 or 17 is refused and the mode in force is kept.
    return Exchange<int>(dc, &DcState::rop2, rop2, rop2 >= R2_BLACK && rop2 <= R2_WHITE);
}
QX_PLATFORM_API int WINAPI GetROP2(HDC dc) {
    return Read<int>(dc, &DcState::rop2);
}
QX_PLATFORM_API int WINAPI SetBkMode(HDC dc, int mode) {
    return Exchange<int>(dc, &DcState::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE);
}
QX_PLATFORM_API int WINAPI GetBkMode(HDC dc) {
    return Read<int>(dc, &DcState::bkMode);
}
QX_PLATFORM_API COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
    return ExchangeColour(dc, &DcState::bkColour, colour);
}
QX_PLATFORM_API COLORREF WINAPI GetBkColor(HDC dc) {
    return ReadColour(dc, &DcState::bkColour);
}
QX_PLATFORM_API COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
    return ExchangeColour(dc, &DcState::textColour, colour);
}
QX_PLATFORM_API COLORREF WINAPI GetTextColor(HDC dc) {
    return ReadColour(dc, &DcState::textColour);
}
// Does not go through Exchange, whose failure value of 0 is also a real alignment (TA_LEFT with
// TA_TOP). GDI_ERROR keeps the two apart, and the flags are stored without checking.
QX_PLATFORM_API UINT WINAPI SetTextAlign(HDC handle, UINT align) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    if (dc == nullptr) return GDI_ERROR;
    const UINT previous = dc->state.textAlign;
    dc->state.textAlign = align;
    return previous;
}
QX_PLATFORM_API UINT WINAPI GetTextAlign(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    return dc == nullptr ? GDI_ERROR : dc->state.textAlign;
}
QX_PLATFORM_API int WINAPI SetPolyFillMode(HDC dc, int mode) {
    return Exchange<int>(dc, &DcState::polyFillMode, mode, mode == ALTERNATE || mode == WINDING);
}
QX_PLATFORM_API int WINAPI GetPolyFillMode(HDC dc) {
    return Read<int>(dc, &DcState::polyFillMode);
}
QX_PLATFORM_API int WINAPI SetArcDirection(HDC dc, int direction) {
    return Exchange<int>(dc, &DcState::arcDirection, direction,
                         direction == AD_COUNTERCLOCKWISE || direction == AD_CLOCKWISE);
}
QX_PLATFORM_API int WINAPI GetArcDirection(HDC dc) {
    return Read<int>(dc, &DcState::arcDirection);
}
QX_PLATFORM_API int WINAPI SetStretchBltMode(HDC dc, int mode) {
    // The accepted range runs from 1 to 4. Blit reads the stored mode when it shrinks a source, to
    // choose between averaging, folding and dropping pixels.
    return Exchange<int>(dc, &DcState::stretchMode, mode, mode >= BLACKONWHITE && mode <= HALFTONE);
}
QX_PLATFORM_API int WINAPI GetStretchBltMode(HDC dc) {
    return Read<int>(dc, &DcState::stretchMode);
}
QX_PLATFORM_API COLORREF WINAPI SetDCBrushColor(HDC dc, COLORREF colour) {
    return ExchangeColour(dc, &DcState::dcBrushColour, colour);
}
QX_PLATFORM_API COLORREF WINAPI GetDCBrushColor(HDC dc) {
    return ReadColour(dc, &DcState::dcBrushColour);
}
QX_PLATFORM_API COLORREF WINAPI SetDCPenColor(HDC dc, COLORREF colour) {
    return ExchangeColour(dc, &DcState::dcPenColour, colour);
}
QX_PLATFORM_API COLORREF WINAPI GetDCPenColor(HDC dc) {
    return ReadColour(dc, &DcState::dcPenColour);
}

QX_PLATFORM_API BOOL WINAPI SetMiterLimit(HDC handle, float limit, float* previous) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    // Written as a negated comparison so that NaN fails too: NaN >= 1.0f is false, whereas a test
    // for limit < 1.0f would let it through.
    if (dc == nullptr || !(limit >= 1.0f)) return FALSE;
    // The old limit must be copied out before the next line overwrites it. On failure the caller's
    // variable is left untouched.
    if (previous != nullptr) *previous = dc->state.miterLimit;
    dc->state.miterLimit = limit;
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI GetMiterLimit(HDC handle, float* limit) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    // The output pointer is required here, unlike the optional one in SetMiterLimit.
    if (dc == nullptr || limit == nullptr) return FALSE;
    *limit = dc->state.miterLimit;
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI SetBrushOrgEx(HDC handle, int x, int y, LPPOINT previous) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    if (dc == nullptr) return FALSE;
    // Read before the new origin is stored; a caller with no interest in the old one passes null.
    if (previous != nullptr) *previous = dc->state.brushOrigin;
    dc->state.brushOrigin = POINT{x, y};
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI GetBrushOrgEx(HDC handle, LPPOINT origin) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    if (dc == nullptr || origin == nullptr) return FALSE;
    *origin = dc->state.brushOrigin;
    return TRUE;
}
