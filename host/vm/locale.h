// The VM's locale: code page of 8-bit text, comparison and mapping of texts.
#pragma once

#include <atomic>
#include <cstdint>

#include "vm/protocol/vm_services.h"

namespace qxhost {

// Comparison and mapping share one locale-independent folding (text_folding.h). A comparison
// orders by the fully folded texts first, then by accents, then by case, each level only when
// the flags do not ignore it (so "b" sorts after "A" and "e" before "é" whatever the flags),
// and texts are equal exactly when their mappings under the same flags are identical.
class Locale final : public IVMLocale {
public:
    static constexpr UINT kDefaultCodePage = 1252;

    UINT nGetCodePage() override { return codePage_.load(); }
    int32_t nCompare(uint32_t locale, uint32_t flags, LPCWSTR a, int32_t lengthA, LPCWSTR b,
                     int32_t lengthB) override;
    int32_t nMapText(uint32_t locale, uint32_t flags, LPWSTR dest, int32_t destSize, LPCWSTR source,
                     int32_t sourceLength) override;
    int32_t nGetLayoutValue() override { return 0; }

    void SetCodePage(UINT codePage) { codePage_.store(codePage); }

private:
    std::atomic<UINT> codePage_{kDefaultCodePage};
};

// Results of nCompare, as the system's comparison answers them.
inline constexpr int32_t kCompareFailed = 0;
inline constexpr int32_t kCompareLess = 1;
inline constexpr int32_t kCompareEqual = 2;
inline constexpr int32_t kCompareGreater = 3;

}  // namespace qxhost
