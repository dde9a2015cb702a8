// Items and their visual order.
#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/fonts/text_shaper.h"
#include "platform/usp/script_cache.h"
#include "platform/usp/usp10.h"

HRESULT WINAPI ScriptItemize(const WCHAR* text, int length, int maxItems, const SCRIPT_CONTROL*,
                             const SCRIPT_STATE* state, SCRIPT_ITEM* items, int* count) {
    if (text == nullptr || length <= 0 || maxItems < 2 || items == nullptr) return E_INVALIDARG;
    // Only the parity of the level counts: an odd level is a right-to-left paragraph.
    const bool rightToLeft = state != nullptr && (state->uBidiLevel & 1) != 0;
    const std::vector<qx::fonts::TextItem> found =
        qx::fonts::ItemizeText(std::u16string_view(text, size_t(length)), rightToLeft);
    // The end marker is written after the last item, so with exactly maxItems items found the
    // caller's array needs maxItems + 1 entries. Nothing is written when this fails.
    if (found.size() > size_t(maxItems)) return E_OUTOFMEMORY;
    for (size_t i = 0; i < found.size(); ++i) {
        SCRIPT_ITEM item{};
        item.iCharPos = int(found[i].start);
        item.a.eScript = qx::usp::ScriptIdOf(found[i].scriptTag) & 0x3FF;
        // ScriptShape and ScriptCPtoX take their direction from fRTL alone, not from the level
        // stored below.
        item.a.fRTL = found[i].level & 1;
        item.a.fLayoutRTL = found[i].level & 1;
        item.a.s.uBidiLevel = found[i].level & 0x1F;
        items[i] = item;
    }
    // The marker lets a caller get each length by subtraction: items starting at 0 and 3 in a text
    // of 6 give 0, 3, 6 and a count of 2.
    items[found.size()] = SCRIPT_ITEM{};
    items[found.size()].iCharPos = length;
    if (count != nullptr) *count = int(found.size());
    return S_OK;
}

HRESULT WINAPI ScriptLayout(int runs, const BYTE* levels, int* visualToLogical,
                            int* logicalToVisual) {
    if (runs < 0 || (runs > 0 && levels == nullptr)) return E_INVALIDARG;
    std::vector<int> order(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i)
        order[size_t(i)] = i;
    // Rule L2: from the highest level down to the lowest odd one, reverse every stretch at
    // that level or above.
    int highest = 0, lowestOdd = 256;
    // The starting 256 is above what a BYTE holds, so with no odd level the reversing loop never
    // runs and the order stays logical.
    for (int i = 0; i < runs; ++i) {
        highest = std::max<int>(highest, levels[i]);
        if (levels[i] & 1) lowestOdd = std::min<int>(lowestOdd, levels[i]);
    }
    // Levels 1, 2, 2 go from order 0, 1, 2 to 0, 2, 1 at level 2, then to 1, 2, 0 at level 1.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (int i = 0; i < runs;) {
            if (levels[order[size_t(i)]] < level) {
                ++i;
                continue;
            }
            int j = i;
            while (j < runs && levels[order[size_t(j)]] >= level)
                ++j;
            std::reverse(order.begin() + i, order.begin() + j);
            i = j;
        }
    }
    // The two results are inverses: order 1, 2, 0 gives logicalToVisual 2, 0, 1.
    for (int v = 0; v < runs; ++v) {
        if (visualToLogical != nullptr) visualToLogical[v] = order[size_t(v)];
        if (logicalToVisual != nullptr) logicalToVisual[order[size_t(v)]] = v;
    }
    return S_OK;
}
