#include "host/vm/locale.h"

#include <optional>
#include <string>
#include <string_view>

#include "host/vm/text_folding.h"

namespace qxhost {

namespace {

constexpr uint32_t kFoldAll = kFoldIgnoreCase | kFoldIgnoreAccents;

// The text a (pointer, length) pair names: -1 reads to the terminator; a null pointer is the
// empty text only with length 0 or -1. Other negative lengths are refused.
std::optional<std::u16string_view> TextOf(LPCWSTR text, int32_t length) {
    if (length < -1) return std::nullopt;
    if (text == nullptr) {
        if (length > 0) return std::nullopt;
        return std::u16string_view();
    }
    if (length == -1) return std::u16string_view(text);
    return std::u16string_view(text, static_cast<size_t>(length));
}

int32_t Order(const std::u16string& a, const std::u16string& b) {
    int c = a.compare(b);
    return c < 0 ? kCompareLess : c > 0 ? kCompareGreater : kCompareEqual;
}

}  // namespace

int32_t Locale::nCompare(uint32_t /*locale*/, uint32_t flags, LPCWSTR a, int32_t lengthA, LPCWSTR b,
                         int32_t lengthB) {
    auto textA = TextOf(a, lengthA);
    auto textB = TextOf(b, lengthB);
    if (!textA || !textB) return kCompareFailed;
    flags &= kFoldAll;
    // Each level is a function of the next, so the last (the mapping under `flags`) decides
    // equality and the earlier ones only order.
    for (uint32_t level : {kFoldAll, flags | kFoldIgnoreCase, flags}) {
        int32_t order = Order(FoldText(*textA, level), FoldText(*textB, level));
        if (order != kCompareEqual) return order;
    }
    return kCompareEqual;
}

int32_t Locale::nMapText(uint32_t /*locale*/, uint32_t flags, LPWSTR dest, int32_t destSize,
                         LPCWSTR source, int32_t sourceLength) {
    auto text = TextOf(source, sourceLength);
    if (!text || destSize < 0 || (destSize > 0 && dest == nullptr)) return 0;
    std::u16string mapped = FoldText(*text, flags & kFoldAll);
    const auto needed = static_cast<int64_t>(mapped.size()) + 1;
    if (needed > INT32_MAX) return 0;
    if (destSize == 0) return static_cast<int32_t>(needed);
    if (destSize < needed) return 0;
    mapped.copy(dest, mapped.size());
    dest[mapped.size()] = u'\0';
    return static_cast<int32_t>(needed);
}

}  // namespace qxhost
