/*
 * Turns a transformation list into one matrix. The parser splits the text into a name and up to
 * ten numbers, has a local matrix built for each function, and multiplies the accepted ones onto
 * the caller's matrix. An unknown name or a wrong argument count skips just that function, so the
 * rest of the list still applies.
 */
#include "svg/svg_transform_list.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "draw/model/matrix.h"
#include "svg/svg_value_parsers.h"

namespace {

constexpr int kMaxNameLength = 10;
// More than any function takes, so surplus arguments are counted and refused: "matrix" with seven
// numbers gives n = 7 and fails, instead of passing as six.
constexpr int kMaxArguments = 10;

bool bSameNameNoCase(const char* name, size_t length, const char* word) {
    if (std::strlen(word) != length) return false;
    for (size_t i = 0; i < length; ++i) {
        char c = name[i];
        char w = word[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (w >= 'A' && w <= 'Z') w = static_cast<char>(w - 'A' + 'a');
        if (c != w) return false;
    }
    return true;
}

// The matrix of one function, or false for an unknown name or a wrong argument count.
bool bFunctionMatrix(const char* name, size_t length, const double* v, int n, CMatrix* out) {
    auto is = [&](const char* word) { return bSameNameNoCase(name, length, word); };
    // Only the first n values are set, so each branch checks n before it reads an optional one.
    if (is("translate") && (n == 1 || n == 2)) {
        out->SetAffine(1, 0, 0, 1, v[0], n == 2 ? v[1] : 0.0);
    } else if (is("scale") && (n == 1 || n == 2)) {
        out->SetAffine(v[0], 0, 0, n == 2 ? v[1] : v[0], 0, 0);
    } else if (is("rotate") && (n == 1 || n == 3)) {
        const double angle = v[0] * std::numbers::pi / 180.0;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        out->SetAffine(c, s, -s, c, 0, 0);
        // Rotation about a point is translate(point) x rotation x translate(-point). For
        // "rotate(90, 10, 0)" the point (20, 0) moves to (10, 0), turns to (0, 10) and ends at
        // (10, 10), while (10, 0) stays put.
        if (n == 3) {
            CMatrix around;
            around.SetTranslation(v[1], v[2]);
            around.MultiplyBy(nullptr, *out);
            CMatrix back;
            back.SetTranslation(-v[1], -v[2]);
            around.MultiplyBy(nullptr, back);
            out->Assign(around);
        }
    } else if (is("skewx") && n == 1) {
        out->SetAffine(1, 0, std::tan(v[0] * std::numbers::pi / 180.0), 1, 0, 0);
    } else if (is("skewy") && n == 1) {
        out->SetAffine(1, std::tan(v[0] * std::numbers::pi / 180.0), 0, 1, 0, 0);
    } else if (is("matrix") && n == 6) {
        out->SetAffine(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool bParseTransformList(CMatrix* matrix, const char* text) {
    if (text == nullptr || matrix == nullptr) return false;
    bool applied = false;
    const char* p = text;
    while (*p != '\0') {
        const char* name = p;
        while (*p != '\0' && *p != '(' && !IsSvgSpace(*p))
            ++p;
        const auto length = static_cast<size_t>(p - name);
        while (IsSvgSpace(*p))
            ++p;
        if (*p == '(') ++p;
        double arguments[kMaxArguments];
        int n = 0;
        // Numbers up to ")"; anything else inside the parentheses ends the arguments.
        while (n < kMaxArguments && *p != ')' && *p != '\0') {
            const char* before = p;
            const double value = ReadSvgNumber(&p);
            // An unmoved cursor means nothing was read; without this test such text would fill the
            // array with zeros.
            if (p == before) break;
            arguments[n++] = value;
        }
        while (*p != ')' && *p != '\0')
            ++p;
        if (*p == ')') ++p;
        while (IsSvgSpace(*p) || *p == ',')
            ++p;
        CMatrix function;
        if (length <= static_cast<size_t>(kMaxNameLength) &&
            bFunctionMatrix(name, length, arguments, n, &function)) {
            // Multiplying from the right makes the last function act on a point first:
            // "translate(10,0) scale(2)" takes (1, 0) to (2, 0) and then to (12, 0).
            matrix->MultiplyBy(nullptr, function);
            applied = true;
        }
    }
    return applied;
}

bool bIsSingularSvgTransform(const CMatrix& matrix) {
    return !matrix.bIsInvertibleAffine();
}
