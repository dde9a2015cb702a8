// The constants of components 61 and 25 (their names are the VM's, found by name id). All are
// 32-bit integers.
#include <array>

#include "component/descriptors/descriptor_tables.h"

namespace qx::vm::desc {
namespace {

// Holds what differs from one constant to the next; MakeConstants adds the component number, the
// flag words and the integer type.
struct ConstantRow {
    // Not the array position, and not unique across components: 56 to 59 occur in both tables, so
    // an index means something only together with its component.
    uint32_t nIndex;
    uint32_t nNameId;
    int32_t nValue;
};

struct FlagWords {
    uint32_t a;
    uint32_t b;
};

// The ranges do not overlap, so the order of the tests is free. Indexes 61, 76 to 86 and 88 to 90
// match none and take the last pair; a newly added index does the same unless a range is extended
// for it.
constexpr FlagWords Flags61(uint32_t index) {
    if (index >= 56 && index <= 60) return {0x03200010, 0x48081};
    if (index >= 71 && index <= 74) return {0x03202010, 0x48081};
    if (index == 75 || index == 87) return {0x03202410, 0x48081};
    if (index == 62 || (index >= 66 && index <= 70)) return {0x01200010, 0x81};
    if (index >= 63 && index <= 65) return {0x00200010, 0x81};
    return {0x01000010, 0x81};
}

// Here the exceptions are 56 and 57, and the fallback covers the image tags as well as 48 to 55,
// 58 and 59.
constexpr FlagWords Flags25(uint32_t index) {
    if (index == 56) return {0x01200010, 0x81};
    if (index == 57) return {0x01202410, 0x81};
    return {0x03200010, 0x48081};
}

// The size comes from the declared type of the rows, not from how many are written: a surplus row
// does not compile, but a missing one leaves an all-zero row at the end that still becomes a
// record.
template <size_t kCount>
constexpr std::array<STConstantDesc, kCount> MakeConstants(
    const std::array<ConstantRow, kCount>& rows, uint8_t composante, FlagWords (*flags)(uint32_t)) {
    std::array<STConstantDesc, kCount> constants{};
    for (size_t k = 0; k < kCount; ++k) {
        // Looked up by the constant's index rather than by k: for component 61, k = 0 is index 56.
        const FlagWords words = flags(rows[k].nIndex);
        // Filled by position, so the order must follow the fields of STConstantDesc. Row {75,
        // 4302, 0x200000} of component 61 becomes 75, 4302, 0, 0x03202410, 0x48081, 0x200000, 61,
        // kVMInt32.
        constants[k] = STConstantDesc{rows[k].nIndex, rows[k].nNameId, 0,          words.a,
                                      words.b,        rows[k].nValue,  composante, kVMInt32};
    }
    return constants;
}

// Index, name id, value.
constexpr std::array<ConstantRow, kConstantCount61> kRows61 = {{
    {56, 3844, 1}, {57, 3845, 2},        {58, 3846, 4}, {59, 3847, 7}, {60, 3848, 8}, {61, 3899, 0},
    {62, 3900, 1}, {63, 4026, 1},        {64, 4027, 0}, {65, 4085, 2}, {66, 4087, 3}, {67, 4088, 4},
    {68, 4089, 5}, {69, 4090, 6},        {70, 4091, 7}, {71, 4141, 0}, {72, 4142, 1}, {73, 4143, 3},
    {74, 4144, 2}, {75, 4302, 0x200000}, {76, 4444, 1}, {77, 4445, 8}, {78, 5072, 0}, {79, 5073, 1},
    {80, 5074, 2}, {81, 5075, 3},        {82, 5076, 4}, {83, 5077, 5}, {84, 5078, 6}, {85, 5079, 0},
    {86, 5080, 1}, {87, 5081, 2},        {88, 5082, 3}, {89, 5521, 0}, {90, 5522, 1},
}};

// Indexes 18 to 47 are image tag numbers (TIFF and EXIF; 65536 is the module's own).
constexpr std::array<ConstantRow, kConstantCount25> kRows25 = {{
    {18, 2464, 65536},  // beyond the standard range
    {19, 2425, 33432},  // Copyright
    {20, 2445, 271},    // Make
    {21, 2427, 270},    // ImageDescription
    {22, 2447, 272},    // Model
    {23, 2452, 274},    // Orientation
    {24, 2457, 282},    // XResolution
    {25, 2458, 283},    // YResolution
    {26, 2462, 296},    // ResolutionUnit
    {27, 2426, 36867},  // DateTimeOriginal
    {28, 2461, 33434},  // ExposureTime
    {29, 2454, 33437},  // FNumber
    {30, 2463, 36864},  // ExifVersion
    {31, 2424, 37122},  // CompressedBitsPerPixel
    {32, 2465, 37377},  // ShutterSpeedValue
    {33, 2453, 37378},  // ApertureValue
    {34, 2444, 37379},  // BrightnessValue
    {35, 2429, 37380},  // ExposureBiasValue
    {36, 2455, 37381},  // MaxApertureValue
    {37, 2428, 37382},  // SubjectDistance
    {38, 2446, 37383},  // MeteringMode
    {39, 2460, 37384},  // LightSource
    {40, 2431, 37385},  // Flash
    {41, 2443, 37386},  // FocalLength
    {42, 2423, 37510},  // UserComment
    {43, 2441, 40962},  // PixelXDimension
    {44, 2439, 40963},  // PixelYDimension
    {45, 2442, 305},    // Software
    {46, 2456, 34850},  // ExposureProgram
    {47, 2451, 37500},  // MakerNote
    {48, 210, 1},      {49, 211, 3}, {50, 212, 4},  {51, 209, 9},   {52, 208, 2},  {53, 213, 10},
    {54, 214, 5},      {55, 207, 7}, {56, 2440, 8}, {57, 2449, 16}, {58, 5728, 1}, {59, 5729, 0},
}};

}  // namespace

// The extern declaration in descriptor_tables.h gives this constexpr array external linkage, which
// lets the descriptor in another source file point to it.
constexpr std::array<STConstantDesc, kConstantCount61> gConstants61 =
    MakeConstants(kRows61, 61, Flags61);
// Records keep the row order, so index 18 is element 0 and index 59 is element 41.
constexpr std::array<STConstantDesc, kConstantCount25> gConstants25 =
    MakeConstants(kRows25, 25, Flags25);

}  // namespace qx::vm::desc
