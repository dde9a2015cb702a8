// The bucket counts of the open hash maps (CXHashMap, CXKeywordMap): a map of prime p has
// p buckets and p / 2 nodes.
#pragma once

#include <cstdint>

inline constexpr int32_t kHashPrimeCount = 29;
extern const uint32_t gnHashPrimes[kHashPrimeCount];
