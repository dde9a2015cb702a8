// The SVG value readers and the path-data reader over any text: every reader once, checking
// that numbers stay finite, colours stay 24-bit and arcs stay short chains.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "draw/model/draw_path.h"
#include "draw/model/matrix.h"
#include "foundation/grow_array.h"
#include "svg/svg_colour_parser.h"
#include "svg/svg_int_conversion.h"
#include "svg/svg_path_data.h"
#include "svg/svg_transform_list.h"
#include "svg/svg_value_parsers.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckFinite(double value) {
    Check(std::isfinite(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* s = text.c_str();

    const char* cursor = s;
    while (*cursor != '\0') {
        const char* before = cursor;
        CheckFinite(ReadSvgNumber(&cursor));
        // A character that starts no number may leave the cursor in place; stepping over it by
        // hand keeps the loop moving towards the terminator.
        if (cursor == before) ++cursor;
    }
    CXGrowArray numbers(sizeof(float), 8);
    ReadSvgNumberList(s, &numbers);
    const char* end = nullptr;
    CheckFinite(dReadSvgDouble(s, &end));
    // The end may equal s + text.size(), which is the terminator, when the whole text is consumed.
    Check(end >= s && end <= s + text.size());
    CheckFinite(ReadNumberOrPercent(s, 0));
    const double opacity = ReadOpacity(s);
    // A NaN fails both comparisons, so this also rejects an opacity that is not a number.
    Check(opacity >= 0.0 && opacity <= 1.0);
    for (const bool relative : {false, true}) {
        const double length = ReadSvgLength(s, true, relative, 200, 10, nullptr);
        CheckFinite(length);
        // Two factors push ordinary lengths out of double range: 2 becomes 2e300, then infinity,
        // while 0 stays 0. The conversion thus meets infinities of both signs, and its result is
        // not needed.
        nSvgDoubleToInt(length * 1e300 * 1e300);
    }
    CheckFinite(ReadFontSize(s, 16));
    nParsePreserveAspectRatio(s);
    MakeSvgReferenceKey(s);
    ColourValue colour;
    if (bParseSvgColour(s, &colour)) Check(colour.nValue <= 0xFFFFFF);

    CMatrix matrix;
    // The singularity test below reads the matrix whether or not the list parses, so it starts
    // from known contents.
    matrix.Assign(*CMatrix::pIdentity());
    bParseTransformList(&matrix, s);
    bIsSingularSvgTransform(matrix);

    CDrawPath path;
    // The size cap above keeps the bound checked next at 262145 or less, well inside int32_t.
    ParseSvgPathData(&path, s);
    // At most one command per character, an arc at most four Beziers.
    Check(path.nGetCommandCount() <= 4 * static_cast<int32_t>(size) + 1);
    const double* coordinates = path.pGetCoordinates();
    for (int32_t i = 0; i < path.nGetCoordinateCount(); ++i)
        nSvgDoubleToInt(coordinates[i]);
    return 0;
}
