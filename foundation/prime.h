// Picks bucket counts when hash tables grow.
#pragma once

#include <cstdint>

// 2 is prime, other even numbers are not, and an odd n is prime when no odd divisor d with
// d <= n / d divides it (so 1 counts as prime).
bool bIsPrime(uint32_t n);
