// Functions 52 (module options) and 54 (SVG colour substitution).
#include "component/drawing_composante.h"
#include "component/stubs/stub_call.h"
#include "component/stubs/stub_dispatchers.h"
#include "image/library/external_image_libraries.h"
#include "svg/global_colour_substitution.h"
#include "vm/vm_value.h"

namespace qx::vm::stubs {

namespace {

constexpr int32_t kOptionTiff = 0;
// The TIFF bit of the main image library's enabled-format mask.
constexpr uint32_t kTiffFormatBit = 0x80;

}  // namespace

void OptionStub(CStubCall& call) {
    const int32_t option = call.nInt();
    const CVMValue* value = call.pValue();
    if (option != kOptionTiff) return;
    uint32_t enabled = 0;  // a value that is not a number counts as 0
    if (value != nullptr) value->nGetWord(&enabled);
    SetMainLibraryFormats(kTiffFormatBit, enabled != 0);
}

void SvgColourSubstitutionStub(CStubCall& call) {
    const CZEPCouleur* from = call.pCouleur();
    const CZEPCouleur* to = call.bAt('C') ? call.pCouleur() : nullptr;
    SetGlobalSvgColorSubstitution(from, to);
}

}  // namespace qx::vm::stubs
