/*
 * Tests primes by trial division; comparing with n / divisor avoids overflowing a square.
 */
#include "foundation/prime.h"

bool bIsPrime(uint32_t n) {
    if (n == 2) return true;
    if (n % 2 == 0) return false;
    for (uint32_t divisor = 3; divisor <= n / divisor; divisor += 2)
        if (n % divisor == 0) return false;
    return true;
}
