// A set of pixels as banded rectangles (a pixman region), in device pixels. Regions are what
// shapes rasterize to, what clipping intersects, and what GDI region handles hold.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <span>
#include <vector>

namespace qx::raster {

struct Box {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;   // exclusive
    int32_t bottom = 0;  // exclusive

    bool Empty() const { return right <= left || bottom <= top; }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

class Region {
public:
    enum class Kind { Null, Simple, Complex };

    Region();
    explicit Region(const Box& box);
    // The union of `boxes` (any order, overlapping allowed).
    explicit Region(std::span<const Box> boxes);
    Region(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(const Region& other);
    Region& operator=(Region&& other) noexcept;
    ~Region();

    void Clear();
    void SetBox(const Box& box);
    void Unite(const Region& other);
    void Intersect(const Region& other);
    void Intersect(const Box& box);
    void Subtract(const Region& other);
    void Xor(const Region& other);
    void Offset(int32_t dx, int32_t dy);

    bool Empty() const;
    Kind GetKind() const;
    Box Extents() const;
    bool Contains(int32_t x, int32_t y) const;
    // True when any pixel of `box` is in the region.
    bool Overlaps(const Box& box) const;
    bool operator==(const Region& other) const;

    std::span<const pixman_box32_t> Boxes() const;
    const pixman_region32_t* Native() const { return &region_; }

private:
    pixman_region32_t region_;
};

}  // namespace qx::raster
