// Functions 20, 22 and 47: text, fonts and marked-up text.
#include "component/drawing_composante.h"
#include "component/stubs/stub_call.h"
#include "component/stubs/stub_dispatchers.h"
#include "draw/model/colour.h"

namespace qx::vm::stubs {

void TextStub(CStubCall& call) {
    // Each read takes the next argument, so the reads stay separate statements in parameter order;
    // inside one call expression their order would be unspecified.
    IZEPImage* const destination = call.pDestinationOrCurrent();
    const int32_t x = call.nInt();
    const int32_t y = call.nInt();
    LPCWSTR const text = call.pText();
    // The casts to signed and back leave the bits of kColourNotGiven unchanged, so an omitted
    // colour still compares equal to it.
    const auto colour = static_cast<uint32_t>(call.nIntOr(static_cast<int32_t>(kColourNotGiven)));
    const bool atPoint = call.bBoolOr(true);
    call.rInstance().PaintText(destination, x, y, text, colour, atPoint);
}

void FontStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestinationOrCurrent();
    // A ready font value takes the place of face, size, style and angle, so none of those are read
    // in this overload.
    if (call.bAt('f')) {
        call.rInstance().SetFontFromValue(destination, call.pFontValue());
        return;
    }
    LPCWSTR const face = call.pText();
    const int32_t size = call.nIntOr(12);
    const int32_t style = call.nIntOr(0);
    const int32_t angle = call.nIntOr(0);
    call.rInstance().SetFont(destination, face, size, style, angle);
}

void MarkupTextStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestinationOrCurrent();
    const int32_t x = call.nInt();
    const int32_t y = call.nInt();
    LPCWSTR const text = call.pText();
    // Width and height default separately: -1 marks the one left out.
    const int32_t width = call.nIntOr(-1);
    const int32_t height = call.nIntOr(-1);
    call.rInstance().PaintMarkupText(destination, x, y, text, width, height);
}

}  // namespace qx::vm::stubs
