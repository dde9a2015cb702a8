/*
 * Does set arithmetic on pixels by passing it to pixman, which keeps the result as rectangles in
 * the one struct each object owns. Constructors initialise that struct before other calls touch
 * it, and the destructor releases it. Unions, intersections and subtractions write back into the
 * left operand, and a failed allocation there surfaces as std::bad_alloc. Empty or inverted boxes
 * are sorted out before their sizes reach pixman as unsigned numbers.
 */
#include "platform/raster/region.h"

#include <new>

namespace qx::raster {

namespace {

pixman_box32_t ToNative(const Box& box) {
    return pixman_box32_t{box.left, box.top, box.right, box.bottom};
}

void CheckAllocation(pixman_bool_t ok) {
    if (!ok) throw std::bad_alloc();
}

}  // namespace

Region::Region() {
    pixman_region32_init(&region_);
}

Region::Region(const Box& box) {
    // An inverted box must not reach the casts below: left 10 and right 4 give a width of -6,
    // which as unsigned is 4294967290.
    if (box.Empty()) {
        pixman_region32_init(&region_);
    } else {
        pixman_region32_init_rect(&region_, box.left, box.top, static_cast<unsigned>(box.Width()),
                                  static_cast<unsigned>(box.Height()));
    }
}

Region::Region(std::span<const Box> boxes) {
    // One vector per thread, lent out and given back, so a nested use makes its own.
    thread_local std::vector<pixman_box32_t> kept;
    std::vector<pixman_box32_t> native;
    native.swap(kept);
    struct GiveBack {
        std::vector<pixman_box32_t>& native;
        // Runs on the early return and on a throw too. Clearing keeps the capacity for the next
        // call, but a buffer with room for more than 65536 boxes is left to be freed with
        // `native`.
        ~GiveBack() {
            constexpr size_t kMostKept = size_t{1} << 16;
            native.clear();
            if (native.capacity() <= kMostKept) kept.swap(native);
        }
    } giveBack{native};
    native.reserve(boxes.size());
    for (const Box& box : boxes) {
        if (!box.Empty()) native.push_back(ToNative(box));
    }
    if (native.empty()) {
        pixman_region32_init(&region_);
        return;
    }
    if (!pixman_region32_init_rects(&region_, native.data(), static_cast<int>(native.size()))) {
        throw std::bad_alloc();
    }
}

Region::Region(const Region& other) {
    // The copy treats its destination as a live region, so the struct has to be initialised first.
    pixman_region32_init(&region_);
    CheckAllocation(pixman_region32_copy(&region_, &other.region_));
}

Region::Region(Region&& other) noexcept {
    pixman_region32_init(&region_);
    std::swap(region_, other.region_);
}

Region& Region::operator=(const Region& other) {
    if (this != &other) CheckAllocation(pixman_region32_copy(&region_, &other.region_));
    return *this;
}

// The old rectangles go to `other` and live until it is destroyed or reassigned, so don't count on
// it being empty afterwards.
Region& Region::operator=(Region&& other) noexcept {
    std::swap(region_, other.region_);
    return *this;
}

Region::~Region() {
    pixman_region32_fini(&region_);
}

void Region::Clear() {
    pixman_region32_clear(&region_);
}

void Region::SetBox(const Box& box) {
    *this = Region(box);
}

void Region::Unite(const Region& other) {
    CheckAllocation(pixman_region32_union(&region_, &region_, &other.region_));
}

void Region::Intersect(const Region& other) {
    CheckAllocation(pixman_region32_intersect(&region_, &region_, &other.region_));
}

void Region::Intersect(const Box& box) {
    if (box.Empty()) {
        Clear();
        return;
    }
    CheckAllocation(pixman_region32_intersect_rect(&region_, &region_, box.left, box.top,
                                                   static_cast<unsigned>(box.Width()),
                                                   static_cast<unsigned>(box.Height())));
}

void Region::Subtract(const Region& other) {
    CheckAllocation(pixman_region32_subtract(&region_, &region_, &other.region_));
}

void Region::Xor(const Region& other) {
    // The common part has to be taken before Unite changes this region. Columns 0-4 and 2-6 unite
    // to 0-6, and removing the shared 2-4 leaves 0-2 and 4-6.
    Region both(*this);
    both.Intersect(other);
    Unite(other);
    Subtract(both);
}

void Region::Offset(int32_t dx, int32_t dy) {
    pixman_region32_translate(&region_, dx, dy);
}

bool Region::Empty() const {
    return !pixman_region32_not_empty(&region_);
}

Region::Kind Region::GetKind() const {
    // Counts the rectangles after banding, so an L shape has two and is Complex.
    const int count = pixman_region32_n_rects(&region_);
    if (count == 0) return Kind::Null;
    return count == 1 ? Kind::Simple : Kind::Complex;
}

Box Region::Extents() const {
    if (Empty()) return Box{};
    const pixman_box32_t* e = pixman_region32_extents(&region_);
    return Box{e->x1, e->y1, e->x2, e->y2};
}

bool Region::Contains(int32_t x, int32_t y) const {
    return pixman_region32_contains_point(&region_, x, y, nullptr) != 0;
}

bool Region::Overlaps(const Box& box) const {
    if (box.Empty()) return false;
    pixman_box32_t native = ToNative(box);
    // A partly covered box counts as well as one wholly inside.
    return pixman_region32_contains_rectangle(&region_, &native) != PIXMAN_REGION_OUT;
}

bool Region::operator==(const Region& other) const {
    // Pixman compares extents too, and an empty region may keep a zero-size one at some position,
    // so two empties are matched first.
    if (Empty() && other.Empty()) return true;
    return pixman_region32_equal(&region_, &other.region_) != 0;
}

// The span points into the region's own storage: changing or destroying the region invalidates it.
std::span<const pixman_box32_t> Region::Boxes() const {
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&region_, &count);
    return {boxes, static_cast<size_t>(count)};
}

}  // namespace qx::raster
