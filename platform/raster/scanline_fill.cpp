#include "platform/raster/scanline_fill.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

namespace qx::raster {

namespace {

// Points in 24.8 fixed point.
struct PointF {
    int32_t x = 0;
    int32_t y = 0;
};

constexpr int kFractionBits = 8;
constexpr int32_t kOne = 1 << kFractionBits;

// Round to the nearest 1/256, ties to even, as adding 1.5 * 2^44 does.
int32_t ToFixed(double v) {
    const double shifted = v + 26388279066624.0;
    return static_cast<int32_t>(static_cast<uint32_t>(std::bit_cast<uint64_t>(shifted)));
}

// The pixel whose centre is nearest, ties to the lower one.
int32_t RoundDown(int32_t v) {
    return (v + (kOne - 1) / 2) >> kFractionBits;
}

struct QuoRem {
    int32_t quo = 0;
    int32_t rem = 0;
};

// floor(x * a / b) and its remainder, b > 0.
QuoRem FlooredMulDiv(int64_t x, int64_t a, int64_t b) {
    const int64_t product = x * a;
    QuoRem r{static_cast<int32_t>(product / b), static_cast<int32_t>(product % b)};
    if (r.rem < 0) {
        --r.quo;
        r.rem += static_cast<int32_t>(b);
    }
    return r;
}

struct Edge {
    int32_t top = 0;     // first row
    int32_t bottom = 0;  // row past the last
    int32_t dir = 0;
    int32_t dy = 0;  // 0 for vertical edges
    QuoRem x;        // on the current row
    QuoRem step;     // per row
};

// The figure's points in fixed point; the fill closes every figure. Repeated points and runs
// of collinear points need no merging: a line's crossings of the rows are exact, wherever a
// segment of it starts.
void FixedOutline(const Figure& figure, const Box& area, std::vector<PointF>* out) {
    out->clear();
    for (const PointD& p : figure.points) {
        const auto clamp = [](double v) {
            return std::isnan(v) ? 0.0 : std::clamp(v, -4.0e6, 4.0e6);
        };
        out->push_back(PointF{ToFixed(clamp(p.x) - area.left), ToFixed(clamp(p.y) - area.top)});
    }
}

void AddEdge(PointF a, PointF b, int32_t rows, std::vector<Edge>* edges) {
    if (a.y == b.y) return;
    int32_t dir = 1;
    if (a.y > b.y) {
        std::swap(a, b);
        dir = -1;
    }
    const int32_t top = std::max(RoundDown(a.y), 0);
    const int32_t bottom = std::min(RoundDown(b.y), rows);
    if (bottom <= top) return;
    Edge e;
    e.top = top;
    e.bottom = bottom;
    e.dir = dir;
    const int32_t dx = b.x - a.x;
    const int32_t dy = b.y - a.y;
    if (dx == 0) {
        e.x = {a.x, 0};
    } else {
        e.dy = dy;
        // An edge of one row is never stepped.
        if (bottom - top > 1) e.step = FlooredMulDiv(dx, kOne, dy);
        e.x = FlooredMulDiv(int64_t{top} * kOne + (kOne - 1) / 2 - a.y, dx, dy);
        e.x.quo += a.x;
        e.x.rem -= dy;
    }
    edges->push_back(e);
}

// The working vectors, kept from one shape to the next on a thread: small shapes cost less
// than growing them anew. A nested fill (from a sink) makes its own.
struct Scratch {
    std::vector<Edge> edges;
    std::vector<PointF> outline;
    std::vector<int32_t> starts;
    std::vector<Edge> sorted;
    std::vector<Edge*> active;
    bool busy = false;
};

class CScratchLoan {
public:
    CScratchLoan() {
        thread_local Scratch kept;
        if (!kept.busy) {
            m_pKept = &kept;
            std::swap(m_own, kept);
            kept.busy = true;
        }
        m_own.edges.clear();
        m_own.outline.clear();
        m_own.starts.clear();
        m_own.sorted.clear();
        m_own.active.clear();
    }
    ~CScratchLoan() {
        if (m_pKept == nullptr) return;
        constexpr size_t kMostKept = size_t{1} << 16;
        m_pKept->busy = false;
        if (m_own.edges.capacity() <= kMostKept && m_own.starts.capacity() <= kMostKept &&
            m_own.outline.capacity() <= kMostKept) {
            m_own.busy = false;
            std::swap(*m_pKept, m_own);
        }
    }
    CScratchLoan(const CScratchLoan&) = delete;
    CScratchLoan& operator=(const CScratchLoan&) = delete;

    Scratch& Get() { return m_own; }

private:
    Scratch* m_pKept = nullptr;
    Scratch m_own;
};

}  // namespace

bool ScanFillRuns(const std::vector<Figure>& figures, FillRule rule, const Box& area,
                  const std::function<void(const Box&)>& sink) {
    if (area.Empty()) return true;
    const int32_t rows = area.Height();
    const int32_t columns = area.Width();
    CScratchLoan loan;
    std::vector<Edge>& edges = loan.Get().edges;
    std::vector<PointF>& outline = loan.Get().outline;
    bool slanted = false;
    for (const Figure& figure : figures) {
        if (figure.points.empty()) continue;
        FixedOutline(figure, area, &outline);
        for (size_t i = 0; i < outline.size(); ++i) {
            const PointF a = outline[i];
            const PointF b = outline[(i + 1) % outline.size()];
            slanted |= a.x != b.x && a.y != b.y;
            AddEdge(a, b, rows, &edges);
        }
    }
    if (!slanted) return false;
    // By first row (a counting sort: the rows are few and the edges many).
    std::vector<int32_t>& starts = loan.Get().starts;
    starts.assign(size_t(rows) + 1, 0);
    for (const Edge& e : edges)
        ++starts[size_t(e.top) + 1];
    for (int32_t y = 0; y < rows; ++y)
        starts[size_t(y) + 1] += starts[size_t(y)];
    std::vector<Edge>& sorted = loan.Get().sorted;
    sorted.resize(edges.size());
    for (const Edge& e : edges)
        sorted[size_t(starts[size_t(e.top)]++)] = e;
    edges.swap(sorted);

    const int32_t mask = rule == FillRule::EvenOdd ? 1 : ~0;
    std::vector<Edge*>& active = loan.Get().active;
    size_t next = 0;
    for (int32_t y = 0; y < rows; ++y) {
        while (next < edges.size() && edges[next].top == y)
            active.push_back(&edges[next++]);
        if (active.empty()) {
            if (next == edges.size()) break;
            continue;
        }
        // Nearly sorted from the row before.
        for (size_t i = 1; i < active.size(); ++i) {
            Edge* e = active[i];
            size_t j = i;
            for (; j > 0 && active[j - 1]->x.quo > e->x.quo; --j)
                active[j] = active[j - 1];
            active[j] = e;
        }
        int32_t winding = 0;
        int32_t start = INT_MIN;
        for (size_t i = 0; i < active.size(); ++i) {
            const int32_t end = RoundDown(active[i]->x.quo);
            winding += active[i]->dir;
            if ((winding & mask) == 0) {
                // A gap of one pixel between two spans is filled.
                if (i + 1 == active.size() || RoundDown(active[i + 1]->x.quo) > end + 1) {
                    const int32_t left = std::max(start, 0);
                    const int32_t right = std::min(end, columns);
                    if (right > left)
                        sink(Box{area.left + left, area.top + y, area.left + right,
                                 area.top + y + 1});
                    start = INT_MIN;
                }
            } else if (start == INT_MIN) {
                start = end;
            }
        }
        // Step to the next row; finished edges leave.
        size_t kept = 0;
        for (Edge* e : active) {
            if (y + 1 >= e->bottom) continue;
            if (e->dy == 0) {  // vertical
                active[kept++] = e;
                continue;
            }
            e->x.quo += e->step.quo;
            e->x.rem += e->step.rem;
            if (e->x.rem >= 0) {
                ++e->x.quo;
                e->x.rem -= e->dy;
            }
            active[kept++] = e;
        }
        active.resize(kept);
    }
    return true;
}

}  // namespace qx::raster
