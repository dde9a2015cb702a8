// Division of non-negative values by a fixed divisor as a multiply and a shift. With
// 2^L >= d and m = floor(2^(32 + L) / d) + 1, m x d lies within 2^(32 + L) + 2^L, which makes
// floor(n x m / 2^(32 + L)) = floor(n / d) for every n below 2^32; below 2^30 the product
// also fits 64 bits.
#pragma once

#include <cstdint>

class CReciprocal {
public:
    static constexpr uint64_t kDividendLimit = uint64_t{1} << 30;
    static constexpr uint32_t kDivisorLimit = uint32_t{1} << 30;

    // 0 < divisor < kDivisorLimit.
    explicit CReciprocal(uint32_t divisor) {
        uint32_t bits = 0;
        while ((uint64_t{1} << bits) < divisor)
            ++bits;
        m_nShift = 32 + bits;
        m_nFactor = (uint64_t{1} << m_nShift) / divisor + 1;
    }
    // n / divisor for 0 <= n < kDividendLimit.
    uint32_t nDivide(uint64_t n) const {
        return static_cast<uint32_t>((n * m_nFactor) >> m_nShift);
    }

private:
    uint64_t m_nFactor = 1;
    uint32_t m_nShift = 32;
};
