/*
 * Computes the boundary of a filled or stroked area as closed polygons. WindingOutline flattens
 * the path, splits its edges where they meet, keeps the pieces with the area on one side only and
 * chains them, end to start, into loops. WidenOutline covers a stroke with simple overlapping
 * polygons for segments, joins and caps, collected by StrokeParts, and passes them to
 * WindingOutline to be united. StrokeParts turns them all the same way, since the winding numbers
 * of opposite polygons could cancel to zero where they overlap and leave a hole.
 */
#include "platform/gdiplus/path_outline.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/gdiplus/path_geometry.h"

namespace qx::gdip {

namespace {

using raster::PointD;

struct Edge {
    PointD a, b;
};

// Winding number of the figures' edges around `p` (a ray towards +x).
int WindingAt(const std::vector<Edge>& edges, PointD p) {
    int winding = 0;
    for (const Edge& e : edges) {
        // Only one end may lie at or below p.y in value. So a corner on the ray, shared by two
        // edges that run on through it, counts once, and level edges are skipped, which keeps the
        // division below from being by zero.
        if ((e.a.y <= p.y) == (e.b.y <= p.y)) continue;
        const double x = e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
        if (x > p.x) winding += e.b.y > e.a.y ? 1 : -1;
    }
    return winding;
}

// Twice the signed area of the triangle o, a, b: zero when the three are in line. Divided by the
// length of o -> a it is the distance of b from that line.
double Cross(PointD o, PointD a, PointD b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Parameters along `e` where `other` meets it (crossings and, for collinear edges, the ends
// of the other that lie on it).
void Meetings(const Edge& e, const Edge& other, double tolerance, std::vector<double>* ts) {
    const PointD d{e.b.x - e.a.x, e.b.y - e.a.y}, f{other.b.x - other.a.x, other.b.y - other.a.y};
    const double length2 = d.x * d.x + d.y * d.y;
    if (length2 == 0) return;
    const double denom = d.x * f.y - d.y * f.x;
    // denom is both lengths times the sine of the angle between the edges, so the test depends on
    // the angle and not on how long the edges are.
    if (std::fabs(denom) <= tolerance * std::sqrt(length2 * (f.x * f.x + f.y * f.y))) {
        // Parallel: only collinear overlaps split the edge.
        if (std::fabs(Cross(e.a, e.b, other.a)) > tolerance * std::sqrt(length2)) return;
        for (const PointD& q : {other.a, other.b}) {
            // Position of q along e. For e from (0,0) to (10,0) and another edge from (4,0) to
            // (15,0), 0.4 is kept and 1.5 dropped.
            const double t = ((q.x - e.a.x) * d.x + (q.y - e.a.y) * d.y) / length2;
            if (t > 0 && t < 1) ts->push_back(t);
        }
        return;
    }
    // For e from (0,0) to (10,0) and another edge from (4,-5) to (4,5), denom is 100, t is 0.4 and
    // u is 0.5.
    const double t = ((other.a.x - e.a.x) * f.y - (other.a.y - e.a.y) * f.x) / denom;
    const double u = ((other.a.x - e.a.x) * d.y - (other.a.y - e.a.y) * d.x) / denom;
    // The ends of e are left out because the caller's list already holds 0 and 1. u gets a little
    // slack so that an edge that just touches e with its end is not lost to rounding.
    if (t > 0 && t < 1 && u >= -1e-12 && u <= 1 + 1e-12) ts->push_back(t);
}

}  // namespace

PathData WindingOutline(const PathData& path, const Affine& m) {
    std::vector<Edge> edges;
    double extent = 0;
    for (const raster::Figure& f : FlattenFigures(path, m, 0)) {
        const size_t n = f.points.size();
        for (size_t i = 0; i < n; ++i) {
            // The index wraps, so an open figure is closed here too, as filling does.
            const PointD a = f.points[i], b = f.points[(i + 1) % n];
            extent = std::max({extent, std::fabs(a.x), std::fabs(a.y)});
            if (a.x != b.x || a.y != b.y) edges.push_back(Edge{a, b});
        }
    }
    const double tolerance = 1e-9;
    // Grid on which points count as equal; it grows with the coordinates, as their rounding errors
    // do: 1e-4 for an extent of 1000, never below 1e-7. Keys serve comparison only, and the stored
    // coordinates stay unrounded.
    const double snap = std::max(extent, 1.0) * 1e-7;
    auto key = [snap](PointD p) {
        return std::make_pair(std::llround(p.x / snap), std::llround(p.y / snap));
    };

    // Split every edge where others meet it, keep the pieces with the area on one side only,
    // turned so that the area is on their left.
    std::vector<Edge> kept;
    // Overlapping collinear edges yield the same piece more than once; the directed pair of end
    // keys lets it in once.
    std::set<std::pair<std::pair<long long, long long>, std::pair<long long, long long>>> seen;
    for (size_t i = 0; i < edges.size(); ++i) {
        std::vector<double> ts{0, 1};
        for (size_t j = 0; j < edges.size(); ++j) {
            if (j != i) Meetings(edges[i], edges[j], tolerance, &ts);
        }
        std::sort(ts.begin(), ts.end());
        const Edge& e = edges[i];
        for (size_t k = 0; k + 1 < ts.size(); ++k) {
            const PointD a{e.a.x + (e.b.x - e.a.x) * ts[k], e.a.y + (e.b.y - e.a.y) * ts[k]};
            const PointD b{e.a.x + (e.b.x - e.a.x) * ts[k + 1],
                           e.a.y + (e.b.y - e.a.y) * ts[k + 1]};
            // Equal parameters, as where several edges meet at one point, give a piece without
            // length. Skipping it also keeps len from being zero below.
            if (key(a) == key(b)) continue;
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            // The two probes stay close to the piece: 0.0005 away for a length of 0.5, and 0.001
            // at most. They are taken at its middle, away from the ends where other edges meet it.
            const double eps = std::min(1e-3, len * 1e-3);
            const PointD mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
            const PointD normal{-(b.y - a.y) / len * eps, (b.x - a.x) / len * eps};
            const bool left = WindingAt(edges, PointD{mid.x + normal.x, mid.y + normal.y}) != 0;
            const bool right = WindingAt(edges, PointD{mid.x - normal.x, mid.y - normal.y}) != 0;
            // Filled on both sides means an inner edge, such as the part of one square's border
            // inside another that turns the same way (winding 2 and 1). Empty on both sides bounds
            // nothing.
            if (left == right) continue;
            // With the area on the same side of every piece, the end of one is the start of the
            // next, which the chaining relies on.
            const Edge piece = left ? Edge{a, b} : Edge{b, a};
            if (!seen.insert({key(piece.a), key(piece.b)}).second) continue;
            kept.push_back(piece);
        }
    }

    // Chain the pieces into closed loops.
    std::multimap<std::pair<long long, long long>, size_t> starts;
    for (size_t i = 0; i < kept.size(); ++i)
        starts.emplace(key(kept[i].a), i);
    std::vector<bool> used(kept.size(), false);
    PathData out;
    out.fill = FillModeWinding;
    for (size_t first = 0; first < kept.size(); ++first) {
        if (used[first]) continue;
        std::vector<PointD> loop;
        size_t current = first;
        while (!used[current]) {
            used[current] = true;
            loop.push_back(kept[current].a);
            const auto range = starts.equal_range(key(kept[current].b));
            // next == current stands for "no unused piece starts here". That is the normal end of
            // a loop, as its first piece is already used by then.
            size_t next = current;
            for (auto it = range.first; it != range.second; ++it) {
                if (!used[it->second]) {
                    next = it->second;
                    break;
                }
            }
            if (next == current) break;
            current = next;
        }
        // Points where the outline goes straight on are where pieces were split: drop them.
        for (size_t i = 0; loop.size() >= 3 && i < loop.size();) {
            const PointD& prev = loop[(i + loop.size() - 1) % loop.size()];
            const PointD& next = loop[(i + 1) % loop.size()];
            const double scale = std::hypot(next.x - prev.x, next.y - prev.y);
            // A spike that turns straight back is in line as well but is a real corner, so the dot
            // product must be positive: for (0,0), (4,0), (10,0) it is 24 and the middle point
            // goes.
            const bool ahead = (loop[i].x - prev.x) * (next.x - loop[i].x) +
                                   (loop[i].y - prev.y) * (next.y - loop[i].y) >
                               0;
            if (ahead && std::fabs(Cross(prev, loop[i], next)) <= 1e-9 * scale * scale) {
                loop.erase(loop.begin() + static_cast<ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        if (loop.size() < 3) continue;
        for (size_t i = 0; i < loop.size(); ++i) {
            out.points.push_back(
                GpPointF{static_cast<REAL>(loop[i].x), static_cast<REAL>(loop[i].y)});
            out.types.push_back(i == 0 ? PathPointTypeStart : PathPointTypeLine);
        }
        out.types.back() |= PathPointTypeCloseSubpath;
    }
    return out;
}

namespace {

// Polygons whose union is the stroke; all turn the same way so that the winding rule
// unites them.
class StrokeParts {
public:
    explicit StrokeParts(double half) : half_(half) {}

    void Polygon(std::vector<PointD> points) {
        double area = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const PointD a = points[i], b = points[(i + 1) % points.size()];
            // Twice the signed area; its sign tells which way the polygon turns.
            area += a.x * b.y - b.x * a.y;
        }
        // Flat polygons add nothing to the union, such as the join triangle between two segments
        // that run straight on.
        if (area == 0) return;
        if (area < 0) std::reverse(points.begin(), points.end());
        for (size_t i = 0; i < points.size(); ++i) {
            data_.points.push_back(
                GpPointF{static_cast<REAL>(points[i].x), static_cast<REAL>(points[i].y)});
            data_.types.push_back(i == 0 ? PathPointTypeStart : PathPointTypeLine);
        }
        data_.types.back() |= PathPointTypeCloseSubpath;
    }

    void Disc(PointD c) {
        std::vector<PointD> points;
        for (int i = 0; i < 24; ++i) {
            // 24 corners, 15 degrees apart, on the circle itself: with a half width of 10 the
            // middles of the sides lie about 9.91 from the centre.
            const double a = i * M_PI / 12;
            points.push_back(PointD{c.x + half_ * std::cos(a), c.y + half_ * std::sin(a)});
        }
        Polygon(std::move(points));
    }

    // The unit normal of a -> b times the half width.
    PointD Normal(PointD a, PointD b) const {
        // a and b must differ, or this divides by zero; WidenOutline drops repeated points for
        // that reason.
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        return PointD{-(b.y - a.y) / len * half_, (b.x - a.x) / len * half_};
    }

    void Segment(PointD a, PointD b) {
        const PointD n = Normal(a, b);
        Polygon({{a.x + n.x, a.y + n.y},
                 {b.x + n.x, b.y + n.y},
                 {b.x - n.x, b.y - n.y},
                 {a.x - n.x, a.y - n.y}});
    }

    // The join at `p` between a segment arriving from `a` and one leaving towards `b`.
    void Join(PointD a, PointD p, PointD b, LineJoin join, double miterLimit) {
        if (join == LineJoinRound) {
            Disc(p);
            return;
        }
        const PointD n1 = Normal(a, p), n2 = Normal(p, b);
        // Both sides get a piece without asking which is the outer one; what overlaps the segments
        // disappears in the union.
        for (const double side : {1.0, -1.0}) {
            const PointD e1{p.x + side * n1.x, p.y + side * n1.y},
                e2{p.x + side * n2.x, p.y + side * n2.y};
            // The miter tip: where the two offset edges meet.
            const PointD d1{p.x - a.x, p.y - a.y}, d2{b.x - p.x, b.y - p.y};
            const double denom = d1.x * d2.y - d1.y * d2.x;
            bool mitred = false;
            if (join != LineJoinBevel && std::fabs(denom) > 1e-12) {
                // For a (0,0), p (10,0), b (10,10) and half width 1, the side -1 has e1 (10,-1)
                // and e2 (11,0); t is 0.1 and the tip (11,-1). It lies 1.41 from p, so a miter
                // limit of 1 falls back to the bevel triangle.
                const double t = ((e2.x - e1.x) * d2.y - (e2.y - e1.y) * d2.x) / denom;
                const PointD tip{e1.x + d1.x * t, e1.y + d1.y * t};
                if (std::hypot(tip.x - p.x, tip.y - p.y) <= miterLimit * half_) {
                    Polygon({p, e1, tip, e2});
                    mitred = true;
                }
            }
            if (!mitred) Polygon({p, e1, e2});
        }
    }

    // A cap at the end `p` of a figure leaving from `from`.
    void Cap(PointD p, PointD from, LineCap cap) {
        const PointD n = Normal(from, p);
        const PointD d{n.y, -n.x};  // along from -> p, half width long
        switch (cap) {
            case LineCapSquare:
                Polygon({{p.x + n.x, p.y + n.y},
                         {p.x + n.x + d.x, p.y + n.y + d.y},
                         {p.x - n.x + d.x, p.y - n.y + d.y},
                         {p.x - n.x, p.y - n.y}});
                break;
            case LineCapRound:
                Disc(p);
                break;
            case LineCapTriangle:
                Polygon({{p.x + n.x, p.y + n.y}, {p.x + d.x, p.y + d.y}, {p.x - n.x, p.y - n.y}});
                break;
            // A flat cap ends with the segment and needs no polygon.
            default:
                break;
        }
    }

    const PathData& Data() const { return data_; }

private:
    double half_;
    PathData data_;
};

}  // namespace

PathData WidenOutline(const PathData& path, const PenImpl& pen, const Affine& m) {
    // The width is not scaled by `m`: it applies to the already transformed points. Zero or less
    // is drawn as 1.
    StrokeParts parts((pen.width > 0 ? pen.width : 1.0) / 2);
    for (raster::Figure f : FlattenFigures(path, m, 0)) {
        // Repeated points make no segment.
        std::vector<PointD> p;
        for (const PointD& q : f.points) {
            if (p.empty() || q.x != p.back().x || q.y != p.back().y) p.push_back(q);
        }
        // A closed figure may repeat its start at the end. The copy must go, because the
        // wrap-round segment would have no length.
        if (f.closed && p.size() > 1 && p.front().x == p.back().x && p.front().y == p.back().y)
            p.pop_back();
        if (p.size() < 2) continue;
        const size_t n = p.size();
        const size_t segments = f.closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i)
            parts.Segment(p[i], p[(i + 1) % n]);
        // Open figures have joins at inner points only, as their two ends get caps; closed ones
        // have a join at every point.
        for (size_t i = f.closed ? 0 : 1; i < (f.closed ? n : n - 1); ++i) {
            parts.Join(p[(i + n - 1) % n], p[i], p[(i + 1) % n], pen.join, pen.miterLimit);
        }
        if (!f.closed) {
            parts.Cap(p[0], p[1], pen.startCap);
            parts.Cap(p[n - 1], p[n - 2], pen.endCap);
        }
    }
    PathData united = parts.Data();
    united.fill = FillModeWinding;
    // The points have been through `m` already, so a default matrix is passed.
    return WindingOutline(united, Affine{});
}

}  // namespace qx::gdip
