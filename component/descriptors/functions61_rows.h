// The rows of component 61's function table: each function's number, flag words, overload
// count, result and overloads in descriptor order (notation in function_table_builder.h).
// The descriptor records and the call stubs are both built from these rows at compile time.
#pragma once

#include <array>

#include "component/descriptors/descriptor_tables.h"
#include "component/descriptors/function_table_builder.h"

namespace qx::vm::desc::rows61 {

inline constexpr VMTypeWord kNone = 0;
inline constexpr VMTypeWord kBoolean = MakeTypeWord(kVMBoolean);
inline constexpr VMTypeWord kInt32 = MakeTypeWord(kVMInt32);
inline constexpr VMTypeWord kAddress = MakeTypeWord(kVMAddress);
inline constexpr VMTypeWord kValue = MakeTypeWord(kVMValue);
inline constexpr VMTypeWord kImage = kWordImage;

inline constexpr NotationWords kWords{
    .destination = kWordDestination,
    .array = kWordInt32Array,
    .image = kWordImage,
    .couleur = kWordCouleur,
    .fond = kWordFond,
    .cadre = kWordCadre,
    .polygone = kWordPolygone,
    .icone = kWordIcone,
    .tiff = kWordTiff,
};

// Number, flag words A and B, overload count, result, overloads. There is no function 53.
inline constexpr std::array kRows = {
    // 1 image file to pixel array
    Fn(1, 0xC3228000, 0x48081, 4, kNone, "ta tai uai ua"),
    // 2 new image
    Fn(2, 0xC1028000, 0x81, 4, kImage, "v vi^ vi^i vi^ii"),
    // 3 part of an image (method of Image)
    Fn(3, 0xC1028000, 0x81, 1, kImage, "Iiiii").Method(),
    // 4 border effect (method)
    Fn(4, 0xC1028000, 0x81, 3, kNone, "Iiib Iii Ii").Method(),
    // 5 effect of slot 6 (method)
    Fn(5, 0xC1028000, 0x81, 2, kNone, "Ii Iir").Method(),
    // 6 mix images
    Fn(6, 0xC1028000, 0x81, 2, kNone, "DDr DD"),
    // 7 shadow effect (method)
    Fn(7, 0xC1028000, 0x81, 4, kNone, "Iirb Iir Ii I").Method(),
    // 8 begin drawing
    Fn(8, 0xC1028000, 0x81, 3, kAddress, "D Di D"),
    // 9 end drawing
    Fn(9, 0xC1028000, 0x81, 3, kNone, "() D x66"),
    // 10 line
    Fn(10, 0xC1028000, 0x81, 10, kNone,
       "iiii iiiii iiiiii iiiiC iiiiCi Diiii Diiiii Diiiiii DiiiiC DiiiiCi"),
    // 11 point
    Fn(11, 0xC1228000, 0x81, 12, kNone, "ii iii iiii p pi pii Dii Diii Diiii Dp Dpi Dpii"),
    // 12 pen
    Fn(12, 0xC1028000, 0x81, 14, kNone, "i ii iii iiii C Ci Cii Di Dii Diii Diiii DC DCi DCii"),
    // 13 brush
    Fn(13, 0xC1028000, 0x81, 14, kNone, "i ii iii iiii C Ci Cii Di Dii Diii Diiii DC DCi DCii"),
    // 14 rectangle
    Fn(14, 0xC1028000, 0x81, 52, kNone,
       "iiii iiiii iiiiii iiiiF iiiiFK iiiiFi iiiiiK R Ri Rii RF RFK RFi RiK "
       "iiiiiC iiiiFC iiiiC iiiiCi iiiiCK iiiiCC RiC RFC RCi RC RCK RCC Diiii "
       "Diiiii Diiiiii DiiiiF DiiiiFK DiiiiFi DiiiiiK DR DRi DRii DRF DRFK "
       "DRFi DRiK DiiiiiC DiiiiFC DiiiiC DiiiiCi DiiiiCK DiiiiCC DRiC DRFC DRC "
       "DRCi DRCK DRCC"),
    // 15 ellipse
    Fn(15, 0xC1028000, 0x81, 14, kNone,
       "iiii iiiii iiiiii iiiiiC iiiiC iiiiCi iiiiCC Diiii Diiiii Diiiiii "
       "DiiiiiC DiiiiC DiiiiCi DiiiiCC"),
    // 16 chord
    Fn(16, 0xC1028000, 0x81, 14, kNone,
       "iiiiiiii iiiiiiiii iiiiiiiiii iiiiiiiiiC iiiiiiiiC iiiiiiiiCi "
       "iiiiiiiiCC Diiiiiiii Diiiiiiiii Diiiiiiiiii DiiiiiiiiiC DiiiiiiiiC "
       "DiiiiiiiiCi DiiiiiiiiCC"),
    // 17 pie
    Fn(17, 0xC1028000, 0x81, 14, kNone,
       "iiiiiiii iiiiiiiii iiiiiiiiii iiiiiiiiiC iiiiiiiiC iiiiiiiiCi "
       "iiiiiiiiCC Diiiiiiii Diiiiiiiii Diiiiiiiiii DiiiiiiiiiC DiiiiiiiiC "
       "DiiiiiiiiCi DiiiiiiiiCC"),
    // 18 arc
    Fn(18, 0xC1028000, 0x81, 10, kNone,
       "iiiiiiii iiiiiiiii iiiiiiiiC iiiiiiiiii iiiiiiiiCi Diiiiiiii "
       "Diiiiiiiii Diiiiiiiiii DiiiiiiiiC DiiiiiiiiCi"),
    // 19 flood fill
    Fn(19, 0xC1228000, 0x81, 6, kNone, "ii iii iiii Dii Diii Diiii"),
    // 20 text
    Fn(20, 0xC1028000, 0x81, 6, kNone, "iim' iim'i iim'ib Diim' Diim'i Diim'ib"),
    // 21 polygon
    Fn(21, 0xC1028000, 0x81, 30, kNone,
       "iiiii+ A Ai Aii AiC AC ACi ACC Diiiii+ DA DAi DAii DAiC DAC DACi DACC "
       "Pi P Pii PiC PC PCi PCC DPi DP DPii DPiC DPC DPCi DPCC"),
    // 22 font
    Fn(22, 0xC1028000, 0x81, 10, kNone, "t ti tii tiii f Dti Dt Dtii Dtiii Df"),
    // 23 raster mode
    Fn(23, 0xC1228000, 0x81, 2, kNone, "i Di"),
    // 24 gradient
    Fn(24, 0xC1228000, 0x81, 28, kNone,
       "iiiiii iiiiiii iiiiiiii iiiiiiiii iiiiiiiiii iiiiiiiiiii iiiiF Rii "
       "Riii Riiii Riiiii Riiiiii Riiiiiii RF Diiiiiiiii Diiiiiiii Diiiiiii "
       "Diiiiii Diiiiiiiiii Diiiiiiiiiii DiiiiF DRiiiii DRiiii DRiii DRii "
       "DRiiiiii DRiiiiiii DRF"),
    // 25 save as BMP
    Fn(25, 0xC1028000, 0x81, 4, kValue, "Dn Dni x66n x66ni").X66AnswersBoolean(),
    // 26 save as JPEG
    Fn(26, 0xC1028000, 0x81, 7, kValue, "Dn Dni Dn Dni Dnii x66n x66ni").X66AnswersBoolean(),
    // 27 save as GIF
    Fn(27, 0xC3028000, 0x48081, 4, kValue, "Dn Dni x66n x66ni").X66AnswersBoolean(),
    // 28 save as PNG
    Fn(28, 0xC1028000, 0x81, 4, kValue, "Dn Dni x66n x66ni").X66AnswersBoolean(),
    // 29 shift hue, saturation and lightness
    Fn(29, 0xC1028000, 0x81, 2, kBoolean, "Diii DiiiD"),
    // 30 resize
    Fn(30, 0xC1028000, 0x81, 2, kBoolean, "Dii Diii"),
    // 31 mirror (kind 2)
    Fn(31, 0xC1028000, 0x81, 1, kBoolean, "D"),
    // 32 mirror (kind 1)
    Fn(32, 0xC1028000, 0x81, 1, kBoolean, "D"),
    // 33 rotate
    Fn(33, 0xC1028000, 0x81, 4, kBoolean, "Dr Dri Drr'r' Drr'r'i"),
    // 34 invert colours
    Fn(34, 0xC1028000, 0x81, 1, kBoolean, "D"),
    // 35 shift hue
    Fn(35, 0xC1028000, 0x81, 2, kBoolean, "Di' Di'D"),
    // 36 shift saturation
    Fn(36, 0xC1028000, 0x81, 2, kBoolean, "Di' Di'D"),
    // 37 shift lightness
    Fn(37, 0xC1028000, 0x81, 2, kBoolean, "Di' Di'D"),
    // 38 pixel colour
    Fn(38, 0xC1228000, 0x81, 2, kInt32, "Dii ii"),
    // 39 pixel opacity
    Fn(39, 0xC1228000, 0x81, 2, kInt32, "Dii ii"),
    // 40 capture the screen
    Fn(40, 0xC122A418, 0x48081, 5, kImage, "() i ii iii iiii"),
    // 41 capture a window
    Fn(41, 0xC122A418, 0x81, 2, kImage, "x57 x57i"),
    // 42 image from pixels
    Fn(42, 0xC322A000, 0x48081, 1, kImage, "x14iii"),
    // 43 multiply opacity
    Fn(43, 0xC3228418, 0x48081, 1, kNone, "Dr"),
    // 44 copy image
    Fn(44, 0xC1028000, 0x83, 9, kBoolean,
       "DD DDi DDii DDiii DDiiii DDiiiii DDiiiiii DDiiiiiii DDiiiiiiii"),
    // 45 save an icon
    Fn(45, 0xC322A400, 0x48081, 1, kValue, "Nn"),
    // 46 save as TIFF; its array holds Image values, for which the type-name list has no
    // array name: the array is declared without one.
    Fn(46, 0xC322A400, 0x48081, 2, kValue, "an Tn").ArrayWord(MakeTypeWord(kVMArray)),
    // 47 marked-up text
    Fn(47, 0xC322A400, 0x48081, 6, kNone, "iim' iim'i iim'ii Diim' Diim'i Diim'ii"),
    // 48 rounded rectangle
    Fn(48, 0xC1228000, 0x81, 56, kNone,
       "iiiii iiiiii iiiiiii iiiiiFi iiiiK iiiiKF iiiiKi Rii Ri Riii RiF RiFi "
       "iiiiiF RKF RK RKi iiiiiiC iiiiiFC iiiiiC iiiiiCi iiiiiCC iiiiKC RiiC "
       "RiFC RiC RiCi RiCC RKC Diiiii Diiiiii Diiiiiii DiiiiiF DiiiiiFi DiiiiK "
       "DiiiiKF DiiiiKi DRi DRii DRiii DRiF DRiFi DRK DRKF DRKi DiiiiiiC "
       "DiiiiiFC DiiiiiC DiiiiiCi DiiiiiCC DiiiiKC DRiiC DRiFC DRiC DRiCi "
       "DRiCC DRKC"),
    // 49 framed rectangle
    Fn(49, 0xC122A400, 0x81, 7, kNone, "DiiiiK R RK RKF DR DRK DRKF"),
    // 50 dominant colour
    Fn(50, 0xC1238000, 0x81, 1, kInt32, "D"),
    // 51 polyline
    Fn(51, 0xC1028000, 0x81, 14, kNone, "iiiii+ A Ai AC Diiiii+ DA DAi DAC P Pi PC DP DPi DPC"),
    // 52 option
    Fn(52, 0xC323A401, 0x48081, 1, kNone, "iv"),
    // 54 SVG colour substitution
    Fn(54, 0xC3238499, 0x4A081, 2, kNone, "CC C"),
    // 55 blur
    Fn(55, 0xC1228000, 0x81, 12, kNone, "() D Di i DR DRi R Ri DP DPi P Pi"),
};
static_assert(kRows.size() == kFunctionCount61);

}  // namespace qx::vm::desc::rows61
