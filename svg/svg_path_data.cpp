/*
 * Converts path text into line, Bezier, start and close commands of a CDrawPath. The reader walks
 * the text once, turning each command into absolute points and remembering the current point, the
 * subpath start and the last control points for the commands that follow. Quadratic curves are
 * raised to cubics, and arcs are split into cubics by AddSvgArc, which keeps no state and can be
 * called alone.
 */
#include "svg/svg_path_data.h"

#include <cmath>
#include <numbers>

#include "draw/model/draw_path.h"
#include "svg/svg_value_parsers.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Four quarter turns cover a full ellipse.
constexpr int kMaxArcSegments = 4;

bool bFinite(CDblPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

CDblPoint Reflect(CDblPoint control, CDblPoint about) {
    return {2.0 * about.x - control.x, 2.0 * about.y - control.y};
}

// The reader's state over one text.
class CPathDataReader {
public:
    CPathDataReader(CDrawPath* path, const char* text) : m_path(path), m_p(text) {}

    // A character that cannot begin a number is consumed as a command; otherwise the previous
    // command runs again on the numbers that follow. Spaces and commas also pass through bExecute,
    // which ignores them and leaves m_previous alone.
    void Read() {
        while (*m_p != '\0') {
            const char c = *m_p;
            char command = m_previous;
            if (!(c >= '0' && c <= '9') && c != '-' && c != '+' && c != '.') {
                command = c;
                ++m_p;
            }
            if (!bExecute(command)) continue;
            // Further pairs after a move are lines: "M10 10 20 20" moves to (10, 10) and draws to
            // (20, 20).
            m_previous = command == 'M' ? 'L' : (command == 'm' ? 'l' : command);
        }
    }

private:
    double Number() { return ReadSvgNumber(&m_p); }

    // x and y are read in separate statements because their order in the text matters. Relative
    // points are offset from m_current, which stays at the segment's start until the whole segment
    // has been read.
    CDblPoint Point(bool relative) {
        CDblPoint p;
        p.x = Number();
        p.y = Number();
        if (relative) {
            p.x += m_current.x;
            p.y += m_current.y;
        }
        return p;
    }

    void LineTo(CDblPoint to) {
        m_path->AddLine(m_current.x, m_current.y, to.x, to.y);
        m_current = to;
    }

    void CubicTo(CDblPoint c1, CDblPoint c2, CDblPoint to) {
        m_path->AddBezier(m_current.x, m_current.y, c1.x, c1.y, c2.x, c2.y, to.x, to.y);
        m_lastCubic = c2;
        m_current = to;
    }

    // The cubic's controls lie two thirds of the way from each end to q. From (0, 0) with q (3, 6)
    // to (6, 0) they are (2, 4) and (4, 4). CubicTo moves m_current, so both are computed first.
    void QuadraticTo(CDblPoint q, CDblPoint to) {
        const CDblPoint p0 = m_current;
        const CDblPoint c1{2.0 * (q.x - p0.x) / 3.0 + p0.x, 2.0 * (q.y - p0.y) / 3.0 + p0.y};
        const CDblPoint c2{(to.x - q.x) / 3.0 + q.x, (to.y - q.y) / 3.0 + q.y};
        CubicTo(c1, c2, to);
        m_lastQuadratic = q;
    }

    bool bPreviousIs(const char* commands) const {
        for (; *commands; ++commands)
            if (m_previous == *commands) return true;
        return false;
    }

    // False for the commands after which the previous command stays (close, no command).
    bool bExecute(char command) {
        const bool relative = command >= 'a' && command <= 'z';
        switch (command) {
            case 'M':
            case 'm': {
                m_current = m_subpathStart = Point(relative);
                const int32_t start = kPathStartFigure;
                // Only the command is appended, without coordinates, since each segment added
                // later passes its own start point.
                m_path->commands.Append(&start);
                return true;
            }
            case 'L':
            case 'l':
                LineTo(Point(relative));
                return true;
            case 'H':
            case 'h': {
                const double x = Number();
                LineTo({relative ? m_current.x + x : x, m_current.y});
                return true;
            }
            case 'V':
            case 'v': {
                const double y = Number();
                LineTo({m_current.x, relative ? m_current.y + y : y});
                return true;
            }
            case 'C':
            case 'c': {
                // The controls are read into locals first: C++ does not fix the order in which
                // function arguments are evaluated, so three reads inside one call could swap
                // points.
                const CDblPoint c1 = Point(relative);
                const CDblPoint c2 = Point(relative);
                CubicTo(c1, c2, Point(relative));
                return true;
            }
            case 'S':
            case 's': {
                // Only a preceding cubic has a control to mirror; after other commands the first
                // control falls on the current point.
                const CDblPoint c1 =
                    bPreviousIs("CcSs") ? Reflect(m_lastCubic, m_current) : m_current;
                const CDblPoint c2 = Point(relative);
                CubicTo(c1, c2, Point(relative));
                return true;
            }
            case 'Q':
            case 'q': {
                const CDblPoint q = Point(relative);
                QuadraticTo(q, Point(relative));
                return true;
            }
            case 'T':
            case 't': {
                // With q (3, 6) and the current point (6, 0), the mirrored control is (9, -6).
                // With no preceding quadratic, q is the current point and the curve is a straight
                // line.
                const CDblPoint q =
                    bPreviousIs("QqTt") ? Reflect(m_lastQuadratic, m_current) : m_current;
                QuadraticTo(q, Point(relative));
                return true;
            }
            case 'A':
            case 'a': {
                const double rx = Number();
                const double ry = Number();
                const double rotation = Number();
                const bool largeArc = Number() > 0.0;
                const bool sweep = Number() > 0.0;
                const CDblPoint to = Point(relative);
                AddSvgArc(m_path, m_current, to, rx, ry, rotation, largeArc, sweep);
                // The current point moves to the end even when AddSvgArc adds a plain line or
                // nothing.
                m_current = to;
                return true;
            }
            case 'Z':
            case 'z':
                m_path->AddClose();
                m_current = m_subpathStart;
                // Keeping a close out of m_previous matters: a number after it would repeat the
                // close without consuming anything, and Read would never end. Instead, in "L10 0 Z
                // 5 5" the last pair is another line, starting from the subpath start.
                return false;
            default:
                return false;
        }
    }

    CDrawPath* m_path;
    const char* m_p;
    CDblPoint m_current;
    CDblPoint m_subpathStart;
    CDblPoint m_lastCubic;
    CDblPoint m_lastQuadratic;
    // Text that begins with a number is read as relative lines.
    char m_previous = 'l';
};

// Angle of (x, y) from (1, 0) in [0, 2 pi).
double dAngle(double x, double y) {
    const double a = std::atan2(y, x);
    return a < 0.0 ? a + 2.0 * kPi : a;
}

}  // namespace

// Segments are added to whatever the path already holds; nothing is cleared here.
void ParseSvgPathData(CDrawPath* path, const char* text) {
    if (path == nullptr || text == nullptr) return;
    CPathDataReader(path, text).Read();
}

// Finds the ellipse's centre from the two end points, then the start angle and signed sweep, and
// emits one cubic per quarter turn or less. From (10, 0) to (0, 10) with both radii 10, a small
// arc with sweep set has centre (0, 0), start angle 0 and sweep pi / 2.
void AddSvgArc(CDrawPath* path, CDblPoint start, CDblPoint end, double rx, double ry,
               double rotation, bool largeArc, bool sweep) {
    if (path == nullptr || !bFinite(start) || !bFinite(end)) return;
    if (std::fabs(end.x - start.x) < 1e-6 && std::fabs(end.y - start.y) < 1e-6) return;
    auto line = [&] { path->AddLine(start.x, start.y, end.x, end.y); };
    if (rx == 0.0 || ry == 0.0 || !std::isfinite(rx) || !std::isfinite(ry) ||
        !std::isfinite(rotation)) {
        line();
        return;
    }
    const double phi = rotation * kPi / 180.0;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // Half the chord, turned by -phi, puts the problem in the ellipse's own axes with the chord's
    // midpoint as origin.
    const double dx2 = (start.x - end.x) / 2.0;
    const double dy2 = (start.y - end.y) / 2.0;
    const double x1p = cosPhi * dx2 + sinPhi * dy2;
    const double y1p = -sinPhi * dx2 + cosPhi * dy2;
    const double radicand = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    double factor = 0.0;
    // A negative radicand means the radii are too small to span the chord. They grow in proportion
    // until they just do, with the centre at the midpoint: radii of 2 over a chord of 10 are
    // scaled by 2.5 to 5.
    if (radicand < 0.0) {
        const double scale = std::sqrt(x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry));
        rx *= scale;
        ry *= scale;
    } else {
        factor = std::sqrt(radicand / (rx * rx * y1p * y1p + ry * ry * x1p * x1p));
        // Two centres fit the same radii; the sign picks the one that matches both flags.
        if (largeArc == sweep) factor = -factor;
    }
    const double cxp = factor * rx * y1p / ry;
    const double cyp = -factor * ry * x1p / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (start.x + end.x) / 2.0;
    const double cy = sinPhi * cxp + cosPhi * cyp + (start.y + end.y) / 2.0;
    const double theta1 = dAngle((x1p - cxp) / rx, (y1p - cyp) / ry);
    double sweepAngle = dAngle((-x1p - cxp) / rx, (-y1p - cyp) / ry) - theta1;
    // The difference of two angles is first brought to a positive turn, then made negative for the
    // opposite direction: -3 pi / 2 becomes pi / 2, or stays -3 pi / 2 when sweep is false.
    if (sweepAngle < 0.0) sweepAngle += 2.0 * kPi;
    if (!sweep && sweepAngle > 0.0) sweepAngle -= 2.0 * kPi;
    // Overflowed or underflowed radii: no ellipse to follow.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry) ||
        !std::isfinite(theta1) || !std::isfinite(sweepAngle) || rx == 0.0 || ry == 0.0) {
        line();
        return;
    }
    // The small slack stops rounding from adding a segment to an exact quarter turn. At least one
    // segment is kept so that the division below is defined.
    int segments = static_cast<int>(std::ceil(std::fabs(sweepAngle) / (kPi / 2.0) - 1e-12));
    segments = segments < 1 ? 1 : (segments > kMaxArcSegments ? kMaxArcSegments : segments);
    const double delta = sweepAngle / segments;
    // Scales the tangents to Bezier handles and takes the sign of delta, so both directions work.
    // A quarter turn gives about 0.5523.
    const double k = 4.0 / 3.0 * std::tan(delta / 4.0);
    auto at = [&](double t) {
        return CDblPoint{cx + rx * cosPhi * std::cos(t) - ry * sinPhi * std::sin(t),
                         cy + rx * sinPhi * std::cos(t) + ry * cosPhi * std::sin(t)};
    };
    auto derivative = [&](double t) {
        return CDblPoint{-rx * cosPhi * std::sin(t) - ry * sinPhi * std::cos(t),
                         -rx * sinPhi * std::sin(t) + ry * cosPhi * std::cos(t)};
    };
    // Starting from the given point rather than at(theta1) joins the arc exactly to what precedes
    // it.
    CDblPoint from = start;
    double t1 = theta1;
    for (int i = 0; i < segments; ++i) {
        const double t2 = t1 + delta;
        const CDblPoint to = at(t2);
        const CDblPoint d1 = derivative(t1);
        const CDblPoint d2 = derivative(t2);
        path->AddBezier(from.x, from.y, from.x + k * d1.x, from.y + k * d1.y, to.x - k * d2.x,
                        to.y - k * d2.y, to.x, to.y);
        from = to;
        t1 = t2;
    }
}
