// One dispatcher per function of component 61: it reads the overload's arguments through the
// call, supplies the defaults of the shorter forms, calls the body and hands the result back.
#pragma once

#include <cstdint>

namespace qx::vm::stubs {

// Declaring the class is enough here, because the dispatchers take the call by reference.
class CStubCall;
using PFN_Dispatch = void (*)(CStubCall& call);

// The dispatcher of a call-stub function, or null for a number without one.
PFN_Dispatch pDispatcherOf61(int32_t number);

// ---- destination_stubs.cpp
void BeginDrawingStub(CStubCall& call);  // 8
// The dispatchers share one signature so that a single pointer type can hold them; results travel
// through the call, not through a return value.
void EndDrawingStub(CStubCall& call);    // 9
void PenStub(CStubCall& call);           // 12
void BrushStub(CStubCall& call);         // 13
void RasterModeStub(CStubCall& call);    // 23
// ---- shape_stubs.cpp
void LineStub(CStubCall& call);             // 10
// Takes its position as a point value or as two integers.
void PointStub(CStubCall& call);            // 11
void RectangleStub(CStubCall& call);        // 14
void EllipseStub(CStubCall& call);          // 15
void ChordStub(CStubCall& call);            // 16
void PieStub(CStubCall& call);              // 17
void ArcStub(CStubCall& call);              // 18
// A Cadre straight after the box means a corner of 0.
void RoundRectangleStub(CStubCall& call);   // 48
// The DiiiiK form takes a separate path that only calls the VM.
void FramedRectangleStub(CStubCall& call);  // 49
// ---- fill_polygon_stubs.cpp
void FloodFillStub(CStubCall& call);  // 19
void PolygonStub(CStubCall& call);    // 21
void PolylineStub(CStubCall& call);   // 51
// ---- text_stubs.cpp
void TextStub(CStubCall& call);        // 20
void FontStub(CStubCall& call);        // 22
void MarkupTextStub(CStubCall& call);  // 47
// ---- pixel_stubs.cpp
void GradientStub(CStubCall& call);         // 24
// Answers a VM boolean, as the three single-amount shifts below do.
void ShiftHslStub(CStubCall& call);         // 29
void ShiftHueStub(CStubCall& call);         // 35
void ShiftSaturationStub(CStubCall& call);  // 36
void ShiftLightnessStub(CStubCall& call);   // 37
// Answers 0 when no destination is given and none is current.
void PixelColourStub(CStubCall& call);      // 38
// Answers -1 in the case where PixelColourStub answers 0.
void PixelOpacityStub(CStubCall& call);     // 39
// Function 31 passes kind 2 and function 32 passes kind 1, so the numbers and the kinds run in
// opposite directions.
void MirrorKind2Stub(CStubCall& call);      // 31
void MirrorKind1Stub(CStubCall& call);      // 32
void InvertStub(CStubCall& call);           // 34
// Sets no result, so the call's answer stays 0.
void MultiplyOpacityStub(CStubCall& call);  // 43
void DominantColourStub(CStubCall& call);   // 50
// ---- image_stubs.cpp
void ImageToArrayStub(CStubCall& call);     // 1
void NewImageStub(CStubCall& call);         // 2
void MixImagesStub(CStubCall& call);        // 6
void ResizeStub(CStubCall& call);           // 30
void RotateStub(CStubCall& call);           // 33
void CaptureScreenStub(CStubCall& call);    // 40
void CaptureWindowStub(CStubCall& call);    // 41
void ImageFromPixelsStub(CStubCall& call);  // 42
void CopyImageStub(CStubCall& call);        // 44
void BlurStub(CStubCall& call);             // 55
// ---- save_stubs.cpp
void SaveBmpStub(CStubCall& call);   // 25
void SaveJpegStub(CStubCall& call);  // 26
// Passes 256 when the form has no integer after the name.
void SaveGifStub(CStubCall& call);   // 27
void SavePngStub(CStubCall& call);   // 28
// Does not test for the EVMType 66 form as the four savers above do. SaveIcone reports that it is
// not available and answers false.
void SaveIconStub(CStubCall& call);  // 45
// An array source goes to SaveImageArrayAsTiff; any other goes to SaveTiff, which reports that it
// is not available.
void SaveTiffStub(CStubCall& call);  // 46
// ---- option_stubs.cpp
void OptionStub(CStubCall& call);                 // 52
// A form with one Couleur passes null as the second colour.
void SvgColourSubstitutionStub(CStubCall& call);  // 54
// ---- method_stubs.cpp (the object is the call's)
void CropStub(CStubCall& call);        // 3
void BorderStub(CStubCall& call);      // 4
void NearColourStub(CStubCall& call);  // 5
// With no arguments the colour is 0, the opacity 100 and the flag false.
void ShadowStub(CStubCall& call);      // 7

}  // namespace qx::vm::stubs
