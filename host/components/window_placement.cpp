/*
 * Hands out non-overlapping areas of the screen from one process-wide list guarded by a mutex.
 * ReservePlace tries positions built from the edges of the areas already taken and records the
 * first free one. ReleasePlace looks for an entry with the same four edges, so a caller has to
 * give back the rectangle exactly as it received it.
 */
#include "host/components/window_placement.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/win32/user.h"

namespace qxhost {

namespace {

struct Places {
    std::mutex mutex;
    std::vector<RECT> taken;
};

Places& ThePlaces() {
    static Places places;
    return places;
}

// Right and bottom edges are exclusive: areas spanning 0 to 100 and 100 to 200 only touch and do
// not overlap.
bool Overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

std::optional<RECT> ReservePlace(int width, int height) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (width <= 0 || height <= 0 || width > screenWidth || height > screenHeight)
        return std::nullopt;
    Places& places = ThePlaces();
    // Held from the search to the push, so that two threads cannot both find the same area free.
    std::lock_guard lock(places.mutex);
    // Candidates: the origin and the right and bottom edges of the areas taken, top to bottom
    // and left to right, so that windows fill the screen in rows.
    std::vector<int> xs{0};
    std::vector<int> ys{0};
    for (const RECT& r : places.taken) {
        xs.push_back(r.right);
        ys.push_back(r.bottom);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    // On a 1000 by 700 screen, windows of 400 by 300 land at (0,0), (400,0) and then (0,300), as x
    // 800 would end at 1200.
    for (const int y : ys) {
        for (const int x : xs) {
            const RECT place{x, y, x + width, y + height};
            if (place.right > screenWidth || place.bottom > screenHeight) continue;
            const bool free = std::none_of(places.taken.begin(), places.taken.end(),
                                           [&](const RECT& r) { return Overlaps(r, place); });
            if (!free) continue;
            places.taken.push_back(place);
            return place;
        }
    }
    return std::nullopt;
}

void ReleasePlace(const RECT& place) {
    Places& places = ThePlaces();
    std::lock_guard lock(places.mutex);
    const auto found = std::find_if(places.taken.begin(), places.taken.end(), [&](const RECT& r) {
        return r.left == place.left && r.top == place.top && r.right == place.right &&
               r.bottom == place.bottom;
    });
    if (found != places.taken.end()) places.taken.erase(found);
}

}  // namespace qxhost
