/*
 * Carries calls from the VM to component 61's functions. The function number selects a dispatcher,
 * while a CStubCall built from the raw arguments and the overload's shape supplies it with typed
 * values. Both entry points meet in nRun, which keeps exceptions from crossing into the VM and
 * records them in the call's error object. They differ in what they answer: a call stub gives 0, a
 * method stub the answer held by the call object.
 */
#include "component/stubs/stub_entries.h"

#include <exception>
#include <string>

#include "component/drawing_composante.h"
#include "component/stubs/stub_call.h"
#include "component/stubs/stub_dispatchers.h"
#include "foundation/xerror.h"

namespace qx::vm::stubs {

// Stops the build if a stub shape and the record parsed from the same notation token differ in
// parameter count or variable-argument flag.
static_assert(bShapesMatchRows61());

// Selects by function number alone: a function's overloads share one dispatcher, which tells them
// apart by the shape inside the CStubCall. Numbers without a case, 53 among them, give null, and
// nRun reports that.
PFN_Dispatch pDispatcherOf61(int32_t number) {
    switch (number) {
        case 1:
            return &ImageToArrayStub;
        case 2:
            return &NewImageStub;
        case 3:
            return &CropStub;
        case 4:
            return &BorderStub;
        case 5:
            return &NearColourStub;
        case 6:
            return &MixImagesStub;
        case 7:
            return &ShadowStub;
        case 8:
            return &BeginDrawingStub;
        case 9:
            return &EndDrawingStub;
        case 10:
            return &LineStub;
        case 11:
            return &PointStub;
        case 12:
            return &PenStub;
        case 13:
            return &BrushStub;
        case 14:
            return &RectangleStub;
        case 15:
            return &EllipseStub;
        case 16:
            return &ChordStub;
        case 17:
            return &PieStub;
        case 18:
            return &ArcStub;
        case 19:
            return &FloodFillStub;
        case 20:
            return &TextStub;
        case 21:
            return &PolygonStub;
        case 22:
            return &FontStub;
        case 23:
            return &RasterModeStub;
        case 24:
            return &GradientStub;
        case 25:
            return &SaveBmpStub;
        case 26:
            return &SaveJpegStub;
        case 27:
            return &SaveGifStub;
        case 28:
            return &SavePngStub;
        case 29:
            return &ShiftHslStub;
        case 30:
            return &ResizeStub;
        case 31:
            // The kinds run against the numbers here: 31 takes kind 2 and 32 takes kind 1.
            return &MirrorKind2Stub;
        case 32:
            return &MirrorKind1Stub;
        case 33:
            return &RotateStub;
        case 34:
            return &InvertStub;
        case 35:
            return &ShiftHueStub;
        case 36:
            return &ShiftSaturationStub;
        case 37:
            return &ShiftLightnessStub;
        case 38:
            return &PixelColourStub;
        case 39:
            return &PixelOpacityStub;
        case 40:
            return &CaptureScreenStub;
        case 41:
            return &CaptureWindowStub;
        case 42:
            return &ImageFromPixelsStub;
        case 43:
            return &MultiplyOpacityStub;
        case 44:
            return &CopyImageStub;
        case 45:
            return &SaveIconStub;
        case 46:
            return &SaveTiffStub;
        case 47:
            return &MarkupTextStub;
        case 48:
            return &RoundRectangleStub;
        case 49:
            return &FramedRectangleStub;
        case 50:
            return &DominantColourStub;
        case 51:
            return &PolylineStub;
        case 52:
            return &OptionStub;
        case 54:
            return &SvgColourSubstitutionStub;
        case 55:
            return &BlurStub;
        default:
            return nullptr;
    }
}

namespace {

// Nothing may leave a stub towards the VM: a failure of the stub itself becomes a level-3
// error with a trace line.
void ReportStubFault(CXError* error, int32_t number, const char* what) {
    if (error == nullptr) return;
    error->Clear();
    error->SetLevel(kErrorLevelSystem);
    std::u16string line = u"##(CallStub)-Function <";
    // Decimal digits are ASCII, so widening each char suffices: number 53 starts the line with
    // "##(CallStub)-Function <53>: ".
    for (char c : std::to_string(number))
        line += static_cast<char16_t>(c);
    line += u">: ";
    // A null text adds nothing. Going through unsigned char prevents sign extension where char is
    // signed: byte 0xE9 becomes U+00E9, not U+FFE9.
    for (const char* p = what; p != nullptr && *p != '\0'; ++p)
        line += static_cast<char16_t>(static_cast<unsigned char>(*p));
    line += u"##";
    error->AppendTraceLine(line.c_str());
}

// Lookup and dispatch share one try block. After a caught exception the answer is whatever the
// call object holds by then; an unknown number answers 0 directly.
int32_t nRun(CStubCall& call, int32_t number) {
    try {
        const PFN_Dispatch dispatch = pDispatcherOf61(number);
        if (dispatch == nullptr) {
            ReportStubFault(call.pGetError(), number, "no stub for this function");
            return 0;
        }
        dispatch(call);
    } catch (const std::exception& e) {
        ReportStubFault(call.pGetError(), number, e.what());
    } catch (...) {
        ReportStubFault(call.pGetError(), number, "unknown exception");
    }
    return call.nGetAnswer();
}

}  // namespace

int32_t RunCallStub61(int32_t number, const STStubShape& shape, STCallContext* context,
                      CXComposante* instance, void** args) {
    // The next line dereferences the instance, so null has to end the call here, before an
    // argument is read and without an error entry.
    if (instance == nullptr) return 0;
    CStubCall call(*static_cast<CDrawingComposante*>(instance), context, args, shape);
    nRun(call, number);
    return 0;  // a call stub answers 0 whatever happened: failures are in the error object
}

// The object travels beside `args` because ShapeOfToken removed its leading 'I' from the letters;
// `shape` must therefore come from the same overload as `args`.
int32_t RunMethodStub61(int32_t number, const STStubShape& shape, CZEPObject* object, void** args,
                        STPropertyContext* context, CXError* error) {
    CStubCall call(object, args, context, error, shape);
    return nRun(call, number);
}

}  // namespace qx::vm::stubs
