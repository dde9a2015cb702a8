/*
 * Answers two questions about the font selected in a DC: the box and advance of one glyph, and the
 * bytes of its font file. Both check their arguments, then open a CTextContext and read from its
 * primary face, returning GDI_ERROR on failure.
 */
#include "platform/win32/gdi_glyph_data.h"

#include <cstring>

#include "platform/win32/errors.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text_context.h"
#include "platform/win32/kernel.h"

namespace {

bool bIsIdentity(const MAT2* m) {
    auto is = [](FIXED f, short v) { return f.value == v && f.fract == 0; };
    return m != nullptr && is(m->eM11, 1) && is(m->eM12, 0) && is(m->eM21, 0) && is(m->eM22, 1);
}

}  // namespace

DWORD WINAPI GetGlyphOutlineW(HDC dc, UINT glyph, UINT format, LPGLYPHMETRICS metrics,
                              DWORD /*bufferSize*/, void* /*buffer*/, const MAT2* matrix) {
    if (metrics == nullptr || (format & ~UINT(GGO_GLYPH_INDEX)) != GGO_METRICS ||
        !bIsIdentity(matrix)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return GDI_ERROR;
    }
    qx::gdi::CTextContext context(dc);
    if (!context.bValid()) return GDI_ERROR;
    qx::fonts::CSizedFont& face = context.Font().Primary();
    // With GGO_GLYPH_INDEX the caller's number is already an index; otherwise it is a character
    // code to look up.
    const uint32_t index = (format & GGO_GLYPH_INDEX) != 0 ? glyph : face.nGlyphIndex(glyph);
    const qx::fonts::GlyphMetrics m = face.Metrics(index);
    // GDI reports an empty glyph (a blank) as a 1 x 1 black box.
    metrics->gmBlackBoxX = UINT(m.width > 0 ? m.width : 1);
    metrics->gmBlackBoxY = UINT(m.height > 0 ? m.height : 1);
    // The sign flips because gmptGlyphOrigin counts upward: a top of -12 becomes 12.
    metrics->gmptGlyphOrigin = POINT{m.left, -m.top};
    metrics->gmCellIncX = short(m.advance);
    metrics->gmCellIncY = 0;
    return 0;
}

DWORD WINAPI GetFontData(HDC dc, DWORD table, DWORD offset, void* buffer, DWORD size) {
    if (table != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return GDI_ERROR;
    }
    qx::gdi::CTextContext context(dc);
    if (!context.bValid()) return GDI_ERROR;
    const qx::fonts::CFontFile& file = context.Font().Primary().File();
    // Checked first so that the subtraction cannot wrap. An offset equal to the size is allowed
    // and leaves 0 bytes.
    if (offset > file.Size()) return GDI_ERROR;
    const size_t remaining = file.Size() - offset;
    if (buffer == nullptr) return DWORD(remaining);
    const size_t copied = remaining < size ? remaining : size;
    std::memcpy(buffer, file.Data() + offset, copied);
    return DWORD(copied);
}
