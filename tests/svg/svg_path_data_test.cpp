/*
 * Checks how path text and elliptical arcs become the commands and coordinates of a CDrawPath.
 * Segments splits the path's flat coordinate array by command, and Describe prints the result as
 * short text, so the parser cases are plain string comparisons. Arcs are checked by geometry
 * instead: their curves must start and end in the right places and stay on the expected circle.
 */
#include "svg/svg_path_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "draw/model/draw_path.h"

namespace {

// One path command with the coordinates that belong to it.
struct SSegment {
    int32_t command;
    std::vector<double> numbers;
};

std::vector<SSegment> Segments(const CDrawPath& path) {
    std::vector<SSegment> out;
    const double* numbers = path.pGetCoordinates();
    int32_t at = 0;
    for (int32_t i = 0; i < path.nGetCommandCount(); ++i) {
        const int32_t command = path.nGetCommand(i);
        // A line stores both of its ends (4 numbers) and a Bezier its start, two controls and end
        // (8). Starting or closing a figure stores none.
        const int32_t count = command == kPathLine ? 4 : (command == kPathBezier ? 8 : 0);
        out.push_back({command, std::vector<double>(numbers + at, numbers + at + count)});
        at += count;
    }
    // Each coordinate must belong to a command; a wrong count per command would shift those after
    // it.
    EXPECT_EQ(at, path.nGetCoordinateCount());
    return out;
}

// S start, L x1 y1 x2 y2, B x0 y0 x1 y1 x2 y2 x3 y3, Z close.
std::string Describe(const std::vector<SSegment>& segments) {
    std::string text;
    for (const SSegment& s : segments) {
        if (!text.empty()) text += ' ';
        // Picks the letter by index. The 'x' at index 3 is a filler that no branch selects, and a
        // command other than the three named prints as B.
        text += "ZSLxB"[s.command == kPathStartFigure ? 1
                        : s.command == kPathClose     ? 0
                        : s.command == kPathLine      ? 2
                                                      : 4];
        for (double n : s.numbers) {
            char buffer[32];
            // Rounds to six decimals, so 20/3 prints as 6.666667. Adding 0.0 turns a negative zero
            // into plain 0, which would otherwise print as "-0".
            std::snprintf(buffer, sizeof buffer, " %.10g", std::round(n * 1e6) / 1e6 + 0.0);
            text += buffer;
        }
    }
    return text;
}

std::string Parse(const char* text) {
    CDrawPath path;
    ParseSvgPathData(&path, text);
    return Describe(Segments(path));
}

TEST(SvgPathData, CommandsAbsoluteRelativeAndRepeated) {
    // Numbers without a letter repeat the last command, as lines after a move: in "M1,1 m2,2 3,3"
    // the move reaches (3, 3) and the line (6, 6). With no command at all, the first pair is
    // absolute and the next relative, so "10 10 5 5" ends at (15, 15). After Z drawing resumes
    // from the figure's start.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"M10 10 20 20", "S L 10 10 20 20"},
        {"m10 10 l5 0 z l0 5", "S L 10 10 15 10 Z L 10 10 10 15"},
        {"M0 0 L10 0 Z 5 5", "S L 0 0 10 0 Z L 0 0 5 5"},
        {"10 10", "L 0 0 10 10"},
        {"10 10 5 5", "L 0 0 10 10 L 10 10 15 15"},
        {"M1 2 H5 h1 V7 v-2", "S L 1 2 5 2 L 5 2 6 2 L 6 2 6 7 L 6 7 6 5"},
        {"M1,1 m2,2 3,3", "S S L 3 3 6 6"},
        {"M0 0 C1 2 3 4 5 6 c1 1 2 2 3 3", "S B 0 0 1 2 3 4 5 6 B 5 6 6 7 7 8 8 9"},
        {"M0 0 C1 1 2 2 4 0 S8 2 10 0", "S B 0 0 1 1 2 2 4 0 B 4 0 6 -2 8 2 10 0"},
        {"M0 0 S10 10 20 0", "S B 0 0 0 0 10 10 20 0"},
        {"M0 0 L5 5 s1 1 2 2", "S L 0 0 5 5 B 5 5 5 5 6 6 7 7"},
        {"M0 0 Q10 10 20 0 T40 0",
         "S B 0 0 6.666667 6.666667 13.333333 6.666667 20 0 "
         "B 20 0 26.666667 -6.666667 33.333333 -6.666667 40 0"},
        {"M0 0 q10 10 20 0 t20 0",
         "S B 0 0 6.666667 6.666667 13.333333 6.666667 20 0 "
         "B 20 0 26.666667 -6.666667 33.333333 -6.666667 40 0"},
        {"M0 0 T30 0", "S B 0 0 0 0 10 0 30 0"},
        {"M0 0 X L1 1 # ,L2 2", "S L 0 0 1 1 L 1 1 2 2"},
        {"M0 0 A 0 5 0 0 0 10 0", "S L 0 0 10 0"},
        {"M3 3 a5 5 0 0 0 0 0", "S"},
        {"M1 1 1e1-2", "S L 1 1 10 -2"},
        {"", ""},
        {"   ", ""},
    };
    // S mirrors the previous control point: (2, 2) about (4, 0) gives (6, -2). A quadratic becomes
    // a cubic with controls two thirds of the way to its own, hence 6.666667 for 10. With no curve
    // before it, S or T uses the current point.
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << c.text;
    CDrawPath path;
    ParseSvgPathData(&path, nullptr);
    EXPECT_EQ(path.nGetCommandCount(), 0);
}

// Every Bezier end point lies on the circle about `centre`; the chain is continuous, runs
// from start to end and passes `through` (the point halfway along the sweep).
void ExpectCircularArc(const std::vector<SSegment>& segments, CDblPoint start, CDblPoint end,
                       CDblPoint centre, double radius, size_t count, CDblPoint through) {
    // Ends the helper on a wrong count, so the indexing of `ends` below stays in range.
    ASSERT_EQ(segments.size(), count);
    CDblPoint at = start;
    std::vector<CDblPoint> ends;
    for (const SSegment& s : segments) {
        ASSERT_EQ(s.command, kPathBezier);
        EXPECT_NEAR(s.numbers[0], at.x, 1e-6);
        EXPECT_NEAR(s.numbers[1], at.y, 1e-6);
        at = {s.numbers[6], s.numbers[7]};
        ends.push_back(at);
        EXPECT_NEAR(std::hypot(at.x - centre.x, at.y - centre.y), radius, 1e-6);
        // The curve's midpoint stays within the cubic approximation's error of the circle.
        const double mx = (s.numbers[0] + 3 * s.numbers[2] + 3 * s.numbers[4] + s.numbers[6]) / 8;
        // (p0 + 3 p1 + 3 p2 + p3) / 8 is the cubic at its halfway parameter.
        const double my = (s.numbers[1] + 3 * s.numbers[3] + 3 * s.numbers[5] + s.numbers[7]) / 8;
        // A cubic for a quarter circle strays by about 2.7e-4 of the radius. A piece spanning
        // noticeably more than a quarter would exceed this limit.
        EXPECT_NEAR(std::hypot(mx - centre.x, my - centre.y), radius, radius * 3e-4);
    }
    EXPECT_NEAR(at.x, end.x, 1e-6);
    EXPECT_NEAR(at.y, end.y, 1e-6);
    // With an odd count no piece ends at the middle of the sweep, so `through` is not looked at
    // and callers may pass {}.
    if (count % 2 == 0) {
        EXPECT_NEAR(ends[count / 2 - 1].x, through.x, 1e-6);
        EXPECT_NEAR(ends[count / 2 - 1].y, through.y, 1e-6);
    }
}

std::vector<SSegment> Arc(CDblPoint start, CDblPoint end, double rx, double ry, double rotation,
                          bool large, bool sweep) {
    CDrawPath path;
    AddSvgArc(&path, start, end, rx, ry, rotation, large, sweep);
    return Segments(path);
}

TEST(SvgArc, SweepFlagsRadiiAndDegenerateArcs) {
    // Half circles: the sweep flag picks the side (y grows downwards).
    ExpectCircularArc(Arc({0, 0}, {10, 0}, 5, 5, 0, false, false), {0, 0}, {10, 0}, {5, 0}, 5, 2,
                      {5, 5});
    ExpectCircularArc(Arc({0, 0}, {10, 0}, 5, 5, 0, false, true), {0, 0}, {10, 0}, {5, 0}, 5, 2,
                      {5, -5});
    // Radii too small grow to fit.
    ExpectCircularArc(Arc({0, 0}, {10, 0}, 1, 1, 0, false, false), {0, 0}, {10, 0}, {5, 0}, 5, 2,
                      {5, 5});
    // Quarter circles, small and large, about the two possible centres.
    ExpectCircularArc(Arc({0, 0}, {10, 10}, 10, 10, 0, false, true), {0, 0}, {10, 10}, {0, 10}, 10,
                      1, {});
    // The large arc covers 270 degrees in three quarter pieces, where the small one needs a single
    // piece.
    ExpectCircularArc(Arc({0, 0}, {10, 10}, 10, 10, 0, true, true), {0, 0}, {10, 10}, {10, 0}, 10,
                      3, {});
    // A rotated ellipse whose radii swap under 90 degrees is the same as the unrotated one.
    const auto rotated = Arc({0, 0}, {20, 0}, 5, 10, 90, false, true);
    const auto plain = Arc({0, 0}, {20, 0}, 10, 5, 0, false, true);
    // Asserted before the loop, which indexes both lists together.
    ASSERT_EQ(rotated.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        for (size_t j = 0; j < 8; ++j)
            EXPECT_NEAR(rotated[i].numbers[j], plain[i].numbers[j], 1e-6);

    // Ends 5e-7 apart count as the same point, and such an arc adds nothing to the path.
    EXPECT_TRUE(Arc({3, 3}, {3 + 5e-7, 3}, 5, 5, 0, false, false).empty()) << "end at start";
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An end point that is not finite adds nothing, whereas the bad radii and rotations below
    // still give a line.
    EXPECT_TRUE(Arc({0, 0}, {nan, 1}, 5, 5, 0, false, false).empty());
    EXPECT_TRUE(Arc({inf, 0}, {1, 1}, 5, 5, 0, false, false).empty());
    for (const double odd : {0.0, inf, nan}) {
        // A rotation of 0 is valid, so in that round NaN takes its place as the bad rotation.
        for (const auto& segments : {Arc({0, 0}, {4, 3}, odd, 5, 0, true, false),
                                     Arc({0, 0}, {4, 3}, 5, odd, 0, true, false),
                                     Arc({0, 0}, {4, 3}, 5, 5, odd == 0.0 ? nan : odd, 1, 1)}) {
            ASSERT_EQ(segments.size(), 1u);
            EXPECT_EQ(segments[0].command, kPathLine);
            EXPECT_EQ(segments[0].numbers, (std::vector<double>{0, 0, 4, 3}));
        }
    }
    // Radii whose squares overflow or underflow: a line, not a runaway chain.
    for (const double radius : {1e200, 1e-200}) {
        const auto segments = Arc({0, 0}, {4, 3}, radius, radius, 0, true, true);
        // Four quarter pieces make a full turn, the most an arc can need.
        ASSERT_LE(segments.size(), 4u) << radius;
        for (const SSegment& s : segments)
            for (double n : s.numbers)
                EXPECT_TRUE(std::isfinite(n)) << radius;
    }
    // 1e400 is beyond the range of a double, so the large-arc flag gets a value that cannot be
    // represented.
    EXPECT_EQ(Parse("M0 0 a5 5 0 1e400 1 10 0"), Parse("M0 0 a5 5 0 0 1 10 0"))
        << "an overflowing flag reads as 0";
}

}  // namespace
