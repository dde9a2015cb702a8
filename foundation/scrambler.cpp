/*
 * Scrambles byte runs in place with additions and XORs modulo 256, and undoes this by running the
 * same steps backwards. Keys are either copied in as given or derived: the text forms pick a byte
 * form of the text and hand it to DeriveKey, which scrambles a copy of its input with EncodeBuffer
 * and folds it into 16 bytes. Encoding and decoding must use the same key and settings, or the
 * bytes do not come back.
 */
#include "foundation/scrambler.h"

#include <cstring>

#include "foundation/scratch_bytes.h"
#include "platform/win32/kernel.h"

namespace {

constexpr UINT kCodePage1252 = 1252;

BYTE B(int value) {
    return static_cast<BYTE>(value);
}

}  // namespace

CXScrambler::CXScrambler(const STScramblerSettings& settings) : m_settings(settings) {}

int32_t CXScrambler::SetKey16(const BYTE* key) {
    std::memcpy(m_key, key, kKeySize);
    return 1;
}

int32_t CXScrambler::bSetKey(const BYTE* bytes, int32_t length) {
    std::memset(m_key, 0, kKeySize);
    if (bytes != nullptr && length > 0)
        std::memcpy(m_key, bytes, static_cast<size_t>(length < kKeySize ? length : kKeySize));
    return 1;
}

// Adds the key as four little-endian 32-bit words, wrapping, then adds bytes 0 and 2 of the sum.
// With key[0] = 1, key[2] = 2 and the rest 0, the sum is 0x00020001 and the result 3.
BYTE CXScrambler::nKeySum(const BYTE* key) const {
    uint32_t sum = 0;
    for (int i = 0; i < kKeySize; i += 4)
        sum += static_cast<uint32_t>(key[i]) | static_cast<uint32_t>(key[i + 1]) << 8 |
               static_cast<uint32_t>(key[i + 2]) << 16 | static_cast<uint32_t>(key[i + 3]) << 24;
    return B(sum + (sum >> 16));
}

void CXScrambler::Encode(BYTE* run, int32_t length, const BYTE* key) const {
    EncodeBuffer(run, length, key);
}

void CXScrambler::Decode(BYTE* run, int32_t length, const BYTE* key) const {
    DecodeBuffer(run, length, key);
}

// Each step mixes a byte from the front half with its mirror in the back half, so that every
// byte depends on its neighbours and the ends of the run.
void CXScrambler::EncodeBuffer(BYTE* b, int32_t n, const BYTE* key) const {
    if (b == nullptr || n <= 0) return;
    const BYTE* k = key != nullptr ? key : m_key;
    if (n == 1) {
        b[0] = B((b[0] - m_settings.singleByteAddend) ^ nKeySum(k));
        return;
    }
    b[0] = B((b[n - 1] + b[0]) ^ k[15]);
    int j = 0;
    for (int32_t i = 1; i < n; ++i) {
        // p mirrors i: for n = 5, i = 1 to 4 pairs with p = 3, 2, 1, 0, so i = 2 is its own
        // mirror. An even n has no such middle.
        const int32_t p = n - 1 - i;
        if (p != i) {
            const BYTE c = B((b[p] + b[i] + b[i - 1]) ^ k[15 - j]);
            b[i] = c;
            b[p] = B((b[p] + c) ^ k[j]);
        } else {
            b[i] = B((b[i] + b[i - 1]) ^ k[15 - j]);
            b[i] = B((b[i] + m_settings.middleAddend) ^ k[j]);
        }
        j = (j + 1) & 15;
    }
}

void CXScrambler::DecodeBuffer(BYTE* b, int32_t n, const BYTE* key) const {
    if (b == nullptr || n <= 0) return;
    const BYTE* k = key != nullptr ? key : m_key;
    if (n == 1) {
        b[0] = B((b[0] ^ nKeySum(k)) + m_settings.singleByteAddend);
        return;
    }
    // Undoes the steps last to first; j is worked out from i because the encoder's j at step i was
    // (i - 1) & 15.
    for (int32_t i = n - 1; i >= 1; --i) {
        const int j = (i - 1) & 15;
        const int32_t p = n - 1 - i;
        if (p != i) {
            const BYTE c = b[i];
            // b[p] comes back first: the next line needs its value from before the step, and for
            // an even n it is also b[i - 1] at i = n / 2.
            b[p] = B((b[p] ^ k[j]) - c);
            b[i] = B((c ^ k[15 - j]) - b[p] - b[i - 1]);
        } else {
            b[i] = B((b[i] ^ k[j]) - m_settings.middleAddend);
            b[i] = B((b[i] ^ k[15 - j]) - b[i - 1]);
        }
    }
    b[0] = B((b[0] ^ k[15]) - b[n - 1]);
}

void CXScrambler::DeriveKey(BYTE* out, const BYTE* bytes, int32_t count) const {
    std::memcpy(out, m_settings.defaultKey, kKeySize);
    if (bytes == nullptr || count <= 0) return;
    CScratchBytes scratch;
    BYTE* t = scratch.pReserve(static_cast<size_t>(count));
    if (t == nullptr) return;
    std::memcpy(t, bytes, static_cast<size_t>(count));
    const int modulus = m_settings.derivationModulus != 0 ? m_settings.derivationModulus : 1;
    // The remainder is signed: 0xC8 is -56, which with a modulus of, say, 10 gives -6, stored as
    // 0xFA.
    t[0] = B(static_cast<int8_t>(t[0]) % modulus);
    for (int32_t i = 1; i < count; ++i)
        t[i] = B(t[i] ^ t[i - 1]);
    EncodeBuffer(t, count, m_nDerivationMode == 0 ? m_settings.derivationKey : out);
    // At least 16 steps, so that each key byte is mixed: short input repeats and long input wraps
    // round the key. With count 3, step 4 takes t[1] and out[5] and XORs with 4 * 16 = 64.
    const int32_t total = count > kKeySize ? count : kKeySize;
    for (int32_t i = 0; i < total; ++i)
        out[i % kKeySize] =
            B((t[i % count] + out[(i + 1) % kKeySize]) ^ ((i % 256) * (total % 256)));
}

void CXScrambler::DeriveKeyA(BYTE* out, LPCSTR text) const {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    DeriveKey(out, reinterpret_cast<const BYTE*>(text), static_cast<int32_t>(length));
}

// A text that code page 1252 holds exactly is derived from its 1252 bytes, so that the wide
// and the 8-bit form of the same text give the same key; any other from its UTF-16 bytes.
void CXScrambler::DeriveKeyW(BYTE* out, LPCWSTR text) const {
    const int units = text != nullptr ? lstrlenW(text) : 0;
    if (units == 0) {
        DeriveKey(out, nullptr, 0);
        return;
    }
    CScratchBytes narrow;
    CScratchBytes wide;
    const size_t wideBytes = static_cast<size_t>(units) * sizeof(WCHAR);
    auto* bytes = reinterpret_cast<LPSTR>(narrow.pReserve(static_cast<size_t>(units)));
    auto* back = reinterpret_cast<LPWSTR>(wide.pReserve(wideBytes));
    bool exact = false;
    if (bytes != nullptr && back != nullptr) {
        const int converted =
            WideCharToMultiByte(kCodePage1252, 0, text, units, bytes, units, nullptr, nullptr);
        // Both lengths must match before the round trip is compared; a character outside the code
        // page comes back as a substitute and fails here.
        if (converted == units &&
            MultiByteToWideChar(kCodePage1252, 0, bytes, converted, back, units) == units)
            exact = std::memcmp(back, text, wideBytes) == 0;
    }
    if (exact) {
        DeriveKey(out, reinterpret_cast<const BYTE*>(bytes), units);
        return;
    }
    // UTF-16 little-endian bytes, whatever the host order.
    CScratchBytes le;
    BYTE* raw = le.pReserve(wideBytes);
    if (raw == nullptr) {
        DeriveKey(out, nullptr, 0);
        return;
    }
    // U+0416 becomes the bytes 16 04.
    for (int i = 0; i < units; ++i) {
        raw[2 * i] = B(text[i] & 0xFF);
        raw[2 * i + 1] = B(text[i] >> 8);
    }
    DeriveKey(out, raw, static_cast<int32_t>(wideBytes));
}

int32_t CXScrambler::SetKeyFromTextW(LPCWSTR text) {
    DeriveKeyW(m_key, text);
    return 1;
}

int32_t CXScrambler::SetKeyFromTextA(LPCSTR text) {
    DeriveKeyA(m_key, text);
    return 1;
}
