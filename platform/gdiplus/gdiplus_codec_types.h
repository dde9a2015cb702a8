// Records and identifiers of the GDI+ image codecs: format and frame-dimension GUIDs, encoder
// descriptions and parameters, property items and image flags.
#pragma once

#include "platform/com/guid.h"
#include "platform/gdiplus/gdiplus_types.h"

// Gives the image calls their shared vocabulary: GUIDs naming file formats, frame dimensions and
// encoder settings, plus the records that carry codec descriptions, save options and metadata. A
// save joins several of them: ImageCodecInfo supplies the encoder's Clsid, and an
// EncoderParameters block pairs setting GUIDs with typed values. Frame selection passes a
// frame-dimension GUID with an index, while metadata travels as PropertyItem records keyed by
// PROPID. The numeric values and field order are those of the GDI+ API, so changing one breaks
// agreement with callers that use it.
typedef ULONG PROPID;

// Single bits, combined with OR and tested with AND: an RGB image with alpha carries 0x0010 |
// 0x0002 = 0x0012.
enum ImageFlags {
    ImageFlagsNone = 0,
    ImageFlagsScalable = 0x0001,
    ImageFlagsHasAlpha = 0x0002,
    ImageFlagsHasTranslucent = 0x0004,
    ImageFlagsPartiallyScalable = 0x0008,
    ImageFlagsColorSpaceRGB = 0x0010,
    ImageFlagsColorSpaceCMYK = 0x0020,
    ImageFlagsColorSpaceGRAY = 0x0040,
    ImageFlagsColorSpaceYCBCR = 0x0080,
    ImageFlagsColorSpaceYCCK = 0x0100,
    ImageFlagsHasRealDPI = 0x1000,
    ImageFlagsHasRealPixelSize = 0x2000,
    ImageFlagsReadOnly = 0x00010000,
    ImageFlagsCaching = 0x00020000
};

// The low two bits count clockwise quarter turns and the value 4 adds a horizontal flip after
// them: Rotate270FlipX is 4 + 3 = 7. A vertical flip needs no value of its own, since it equals
// Rotate180FlipX (6).
enum RotateFlipType {
    RotateNoneFlipNone = 0,
    Rotate90FlipNone = 1,
    Rotate180FlipNone = 2,
    Rotate270FlipNone = 3,
    RotateNoneFlipX = 4,
    Rotate90FlipX = 5,
    Rotate180FlipX = 6,
    Rotate270FlipX = 7
};

enum DitherType { DitherTypeNone = 0, DitherTypeSolid = 1 };
enum PaletteType {
    PaletteTypeCustom = 0,
    PaletteTypeOptimal = 1,
    PaletteTypeFixedBW = 2,
    PaletteTypeFixedHalftone8 = 3,
    PaletteTypeFixedHalftone256 = 9,
};

// Fixes the element size behind EncoderParameter::Value: a Rational or LongRange takes two 32-bit
// numbers (8 bytes), a RationalRange four (16 bytes).
enum EncoderParameterValueType {
    EncoderParameterValueTypeByte = 1,
    EncoderParameterValueTypeASCII = 2,
    EncoderParameterValueTypeShort = 3,
    EncoderParameterValueTypeLong = 4,
    EncoderParameterValueTypeRational = 5,
    EncoderParameterValueTypeLongRange = 6,
    EncoderParameterValueTypeUndefined = 7,
    EncoderParameterValueTypeRationalRange = 8
};

enum EncoderValue {
    EncoderValueColorTypeCMYK = 0,
    EncoderValueCompressionLZW = 2,
    EncoderValueCompressionCCITT3 = 3,
    EncoderValueCompressionCCITT4 = 4,
    EncoderValueCompressionRle = 5,
    EncoderValueCompressionNone = 6,
    EncoderValueMultiFrame = 18,
    EncoderValueLastFrame = 19,
    EncoderValueFlush = 20,
    EncoderValueFrameDimensionTime = 21,
    EncoderValueFrameDimensionResolution = 22,
    EncoderValueFrameDimensionPage = 23
};

enum ImageCodecFlags {
    ImageCodecFlagsEncoder = 0x0001,
    ImageCodecFlagsDecoder = 0x0002,
    ImageCodecFlagsSupportBitmap = 0x0004,
    ImageCodecFlagsSupportVector = 0x0008,
    ImageCodecFlagsSeekableEncode = 0x0010,
    ImageCodecFlagsBlockingDecode = 0x0020,
    ImageCodecFlagsBuiltin = 0x00010000,
    ImageCodecFlagsSystem = 0x00020000,
    ImageCodecFlagsUser = 0x00040000
};

// Clsid is what the save calls take as encoder; FormatID is the ImageFormat GUID and does not
// select one. SigPattern and SigMask each hold SigCount runs of SigSize bytes.
struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
};

// NumberOfValues counts elements of Type, not bytes: two Long values mean 2 here and 8 bytes at
// Value.
struct EncoderParameter {
    GUID Guid;
    ULONG NumberOfValues;
    ULONG Type;
    void* Value;
};

// Variable-length record: room for n settings is sizeof(EncoderParameters) + (n - 1) *
// sizeof(EncoderParameter). With 8-byte pointers, three settings need 40 + 2 * 32 = 104 bytes.
struct EncoderParameters {
    UINT Count;
    EncoderParameter Parameter[1];  // Count entries
};

// Since length is in bytes, the element count comes from dividing by the size of type: a Rational
// item of length 24 holds three fractions.
struct PropertyItem {
    PROPID id;
    ULONG length;  // bytes of value
    WORD type;
    void* value;
};

// Property item value types.
#define PropertyTagTypeByte 1
#define PropertyTagTypeASCII 2
#define PropertyTagTypeShort 3
#define PropertyTagTypeLong 4
#define PropertyTagTypeRational 5
#define PropertyTagTypeUndefined 7
#define PropertyTagTypeSLONG 9
#define PropertyTagTypeSRational 10

// Property item ids (TIFF and EXIF tag numbers, and the stand-in's own 0x5xxx items).
#define PropertyTagGpsLatitude 0x0002
#define PropertyTagImageWidth 0x0100
#define PropertyTagStripOffsets 0x0111
#define PropertyTagXResolution 0x011A
#define PropertyTagResolutionUnit 0x0128
#define PropertyTagArtist 0x013B
// In TIFF this tag and the GPS one point to a nested directory with its own tags, which is why GPS
// ids such as 0x0002 can be so small.
#define PropertyTagExifIFD 0x8769
#define PropertyTagGpsIFD 0x8825
// Delays are in hundredths of a second, so 10 means 100 ms.
#define PropertyTagFrameDelay 0x5100
#define PropertyTagLoopCount 0x5101
#define PropertyTagExifUserComment 0x9286

// ---- Image formats ----
inline constexpr GUID ImageFormatUndefined = {
    0xb96b3ca9, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
// The format GUIDs differ only in their first field, so a comparison that skips it would take
// every format for the same one.
inline constexpr GUID ImageFormatMemoryBMP = {
    0xb96b3caa, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatBMP = {
    0xb96b3cab, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatEMF = {
    0xb96b3cac, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatWMF = {
    0xb96b3cad, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatJPEG = {
    0xb96b3cae, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatPNG = {
    0xb96b3caf, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatGIF = {
    0xb96b3cb0, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatTIFF = {
    0xb96b3cb1, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatEXIF = {
    0xb96b3cb2, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
inline constexpr GUID ImageFormatIcon = {
    0xb96b3cb5, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

// ---- Frame dimensions ----
inline constexpr GUID FrameDimensionTime = {
    0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
inline constexpr GUID FrameDimensionResolution = {
    0x84236f7b, 0x3bd3, 0x428f, {0x8d, 0xab, 0x4e, 0xa1, 0x43, 0x9c, 0xa3, 0x15}};
inline constexpr GUID FrameDimensionPage = {
    0x7462dc86, 0x6180, 0x4c7e, {0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83}};

// ---- Encoder parameters ----
inline constexpr GUID EncoderCompression = {
    0xe09d739d, 0xccd4, 0x44ee, {0x8e, 0xba, 0x3f, 0xbf, 0x8b, 0xe4, 0xfc, 0x58}};
inline constexpr GUID EncoderColorDepth = {
    0x66087055, 0xad66, 0x4c7c, {0x9a, 0x18, 0x38, 0xa2, 0x31, 0x0b, 0x83, 0x37}};
inline constexpr GUID EncoderQuality = {
    0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};
// Takes a Long from EncoderValue; MultiFrame, FrameDimensionPage and Flush sent this way drive a
// multi-page save.
inline constexpr GUID EncoderSaveFlag = {
    0x292266fc, 0xac40, 0x47bf, {0x8c, 0xfc, 0xa8, 0x5b, 0x89, 0xa6, 0x55, 0xde}};
