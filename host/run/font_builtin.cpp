/*
 * Builds a font value from positional script arguments. The name is tested first, so another
 * built-in's name gets an empty answer before its arguments are looked at. After the count check,
 * each argument present overwrites one field of a default font, and omitted trailing arguments
 * leave the defaults standing. A bad argument throws before any value is returned.
 */
#include "host/run/font_builtin.h"

#include <cmath>
#include <limits>
#include <string>

#include "host/run/call_arguments.h"

namespace qxrun {

namespace {

// Both bounds are inclusive, and a real is refused even when it is whole: 4.0 is no style. Callers
// narrow the result with a cast, so the bounds they pass must fit the field that receives it.
int64_t Integer(const ScriptValue& value, const char* what, int64_t low, int64_t high) {
    const auto* integer = std::get_if<int64_t>(&value);
    if (integer == nullptr)
        throw ArgumentError(std::string("font_value: the ") + what + " must be an integer, not a " +
                            KindName(value));
    if (*integer < low || *integer > high)
        throw ArgumentError(std::string("font_value: the ") + what + " is out of range");
    return *integer;
}

// An integer or a real, as a real.
double Real(const ScriptValue& value, const char* what) {
    if (const auto* real = std::get_if<double>(&value)) return *real;
    if (const auto* integer = std::get_if<int64_t>(&value)) return double(*integer);
    throw ArgumentError(std::string("font_value: the ") + what + " must be a number, not a " +
                        KindName(value));
}

}  // namespace

std::optional<ScriptValue> CallFontBuiltin(std::string_view name,
                                           const std::vector<ScriptValue>& arguments) {
    if (name != "font_value") return std::nullopt;
    if (arguments.size() < 2 || arguments.size() > 8)
        throw ArgumentError(
            "font_value takes (face, size [, style [, angle [, colour [, unit [, scale [, "
            "letter spacing]]]]]])");
    ScriptFont font;
    const auto* face = std::get_if<std::string>(&arguments[0]);
    if (face == nullptr) throw ArgumentError("font_value: the face must be a text");
    font.face = *face;
    // A size may have a fraction: 10.5 is kept as it is, while the integer 12 becomes 12.0.
    if (const auto* real = std::get_if<double>(&arguments[1])) {
        font.size = *real;
    } else {
        font.size = double(Integer(arguments[1], "size", -100000, 100000));
    }
    constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
    if (arguments.size() > 2) font.style = int32_t(Integer(arguments[2], "style", 0, 0xFF));
    // The range is symmetric and leaves out the lowest 32-bit value, so the stored angle can
    // change sign without overflow.
    if (arguments.size() > 3)
        font.angle = int32_t(Integer(arguments[3], "angle", -kInt32Max, kInt32Max));
    if (arguments.size() > 4) font.colour = uint32_t(Integer(arguments[4], "colour", 0, 0xFFFFFF));
    if (arguments.size() > 5) font.unit = uint16_t(Integer(arguments[5], "unit", 0, 2));
    if (arguments.size() > 6) {
        font.scale = Real(arguments[6], "scale");
        // The test is written as a negated "in range" because comparisons with NaN are false: NaN
        // is refused here, where "<= 0 or > 100" would let it through.
        if (!(font.scale > 0.0 && font.scale <= 100.0))
            throw ArgumentError("font_value: the scale is out of range");
    }
    if (arguments.size() > 7) {
        font.letterSpacing = Real(arguments[7], "letter spacing");
        // Negated for NaN as well; -1000 and 1000 themselves are accepted.
        if (!(std::fabs(font.letterSpacing) <= 1000.0))
            throw ArgumentError("font_value: the letter spacing is out of range");
    }
    return ScriptValue(std::move(font));
}

}  // namespace qxrun
