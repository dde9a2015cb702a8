/*
 * Pins down the scrambler's exact output, its round trips and the way keys are derived from bytes
 * or text. Encoding and decoding work in place and keep the length; they use the key passed in or,
 * when that is null, the key held by the object. The fixed byte values guard the format: a change
 * that still round-trips but yields other bytes fails here, since data scrambled earlier could no
 * longer be read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "foundation/scrambler.h"
#include "foundation/scrambler_settings.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Key(const CXScrambler& scrambler) {
    return Bytes(scrambler.pGetKey(), scrambler.pGetKey() + CXScrambler::kKeySize);
}

// Goes through the raw byte derivation, the reference against which the text variants are
// compared.
Bytes Derived(const CXScrambler& scrambler, const Bytes& input) {
    Bytes out(16);
    scrambler.DeriveKey(out.data(), input.data(), static_cast<int32_t>(input.size()));
    return out;
}

// Bytes 1 to 16 are all different, so a key read in the wrong order or from the wrong offset
// changes the result.
Bytes KeyOneToSixteen() {
    Bytes key(16);
    std::iota(key.begin(), key.end(), BYTE{1});
    return key;
}

TEST(Scrambler, NewScramblerHasAZeroKey) {
    CXScrambler scrambler;
    EXPECT_EQ(Key(scrambler), Bytes(16, 0));
    EXPECT_EQ(scrambler.nGetKeySize(), 16);
    EXPECT_EQ(scrambler.nGetRefCount(), 0);
    EXPECT_EQ(scrambler.nGetScrambledLength(37), 37);
    EXPECT_EQ(scrambler.nGetPlainLength(37), 37);
}

TEST(Scrambler, ExactBytesUnderAFixedKey) {
    const CXScrambler scrambler;
    const Bytes key = KeyOneToSixteen();
    struct Case {
        const char* text;
        Bytes expected;
    };
    const Case cases[] = {
        {"ABCDEFGH", {0xB2, 0x61, 0x4D, 0x1B, 0xEC, 0x94, 0x35, 0x1C}},
        {"ABCDEFG", {0x67, 0x16, 0xFB, 0x90, 0x48, 0xE3, 0xC9}},  // odd: a middle byte
        {"A", {0x44}},                                            // key sum and addend only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes run(c.text, c.text + std::strlen(c.text));
        // The object's own key is still zero here, so the expected bytes also show that the passed
        // key is the one used.
        scrambler.EncodeBuffer(run.data(), static_cast<int32_t>(run.size()), key.data());
        EXPECT_EQ(run, c.expected);
        scrambler.Decode(run.data(), static_cast<int32_t>(run.size()), key.data());
        EXPECT_EQ(run, Bytes(c.text, c.text + std::strlen(c.text)));
    }
}

TEST(Scrambler, RoundTripsEveryLengthWithTheOwnKey) {
    CXScrambler scrambler;
    // The null keys below select this stored key.
    scrambler.SetKey16(KeyOneToSixteen().data());
    std::mt19937 random(3);
    for (int32_t n = 0; n <= 70; ++n) {
        Bytes plain(static_cast<size_t>(n));
        for (auto& b : plain)
            b = static_cast<BYTE>(random());
        Bytes run = plain;
        scrambler.Encode(run.data(), n, nullptr);
        // An empty run has nothing to change, and a single byte is not required to differ, so the
        // check starts at two.
        if (n >= 2) {
            EXPECT_NE(run, plain) << n;
        }
        // Encode is paired with DecodeBuffer here and EncodeBuffer with Decode above, so the two
        // pairs of names must stay interchangeable.
        scrambler.DecodeBuffer(run.data(), n, nullptr);
        EXPECT_EQ(run, plain) << n;
    }
    scrambler.EncodeBuffer(nullptr, 0, nullptr);  // nothing to do, nothing touched
}

TEST(Scrambler, OneByteRunDependsOnlyOnTheKeySum) {
    const CXScrambler scrambler;
    Bytes a = KeyOneToSixteen();
    Bytes b = a;
    // Moving weight between the key's words keeps their sum.
    b[0] = BYTE(b[0] + 5);
    // Byte 0 goes from 1 to 6 and byte 4 from 5 to 0. Neither wraps, so no carry disturbs the sum.
    b[4] = BYTE(b[4] - 5);
    BYTE x = 0x41;
    BYTE y = 0x41;
    scrambler.EncodeBuffer(&x, 1, a.data());
    scrambler.EncodeBuffer(&y, 1, b.data());
    EXPECT_EQ(x, y);
}

TEST(Scrambler, KeyDerivation) {
    CXScrambler scrambler;
    const STScramblerSettings& settings = GetScramblerSettings();
    // Empty input is not hashed into a key of its own: it gives the default key from the settings.
    EXPECT_EQ(Derived(scrambler, {}), Bytes(settings.defaultKey, settings.defaultKey + 16));
    EXPECT_EQ(Derived(scrambler, {'a', 'b', 'c'}),
              (Bytes{0xC7, 0xAA, 0xB1, 0xD2, 0xA4, 0x02, 0xDA, 0xD6, 0x06, 0xD8, 0xB4, 0x41, 0x33,
                     0x8F, 0x4E, 0x8B}));
    // A first byte that is negative as a signed byte keeps its sign through the modulus.
    EXPECT_EQ(Derived(scrambler, {0xF0, 1, 2}),
              (Bytes{0x2C, 0xDA, 0x2C, 0x77, 0xB4, 0x9D, 0x7F, 0xC6, 0x81, 0x3D, 0x84, 0xDC, 0x98,
                     0xBF, 0xC9, 0xB5}));

    BYTE a[16];
    BYTE w[16];
    scrambler.DeriveKeyA(a, "caf\xE9");  // code page 1252
    scrambler.DeriveKeyW(w, u"caf\u00E9");
    // In code page 1252 the é is the single byte E9, so both variants derive from the same four
    // bytes.
    EXPECT_EQ(0, std::memcmp(a, w, 16));

    // U+0101 is outside code page 1252: the UTF-16 bytes are used.
    scrambler.DeriveKeyW(w, u"\u0101b");
    // The low byte comes first and the terminator is left out: two characters give exactly four
    // bytes.
    EXPECT_EQ(Bytes(w, w + 16), Derived(scrambler, {0x01, 0x01, 'b', 0x00}));

    // A null text counts as empty and gives the default key in both variants.
    scrambler.DeriveKeyW(w, nullptr);
    scrambler.DeriveKeyA(a, nullptr);
    EXPECT_EQ(Bytes(w, w + 16), Bytes(settings.defaultKey, settings.defaultKey + 16));
    EXPECT_EQ(Bytes(a, a + 16), Bytes(settings.defaultKey, settings.defaultKey + 16));

    EXPECT_EQ(scrambler.SetKeyFromTextW(u"abc"), 1);
    EXPECT_EQ(Key(scrambler), Derived(scrambler, {'a', 'b', 'c'}));
    EXPECT_EQ(scrambler.SetKeyFromTextA("xyz"), 1);
    EXPECT_EQ(Key(scrambler), Derived(scrambler, {'x', 'y', 'z'}));
}

TEST(Scrambler, TheBufferKeyComesFromTheSettingsText) {
    const CXScrambler scrambler;
    const STScramblerSettings& settings = GetScramblerSettings();
    std::u16string text(settings.bufferKeyText);
    EXPECT_EQ(text.size(), 39u);
    BYTE key[16];
    scrambler.DeriveKeyW(key, settings.bufferKeyText);
    // These bytes follow from the settings text, so a change to that text needs new values here.
    EXPECT_EQ(Bytes(key, key + 16), (Bytes{0x25, 0x71, 0xDE, 0x20, 0x3A, 0x0E, 0x18, 0x69, 0xB1,
                                           0x3E, 0xF2, 0xC2, 0x8B, 0x21, 0x89, 0x11}));
}

TEST(Scrambler, ShortKeyIsPaddedWithZeros) {
    CXScrambler scrambler;
    scrambler.SetKey16(KeyOneToSixteen().data());
    const Bytes five = {9, 8, 7, 6, 5};
    // A full key is already set, so the zeros at the end show that none of its bytes survive the
    // shorter one.
    EXPECT_EQ(scrambler.bSetKey(five.data(), 5), 1);
    EXPECT_EQ(Key(scrambler), (Bytes{9, 8, 7, 6, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const Bytes long_ = KeyOneToSixteen();
    // The length is larger than the 16 bytes behind the pointer, so the copy must stop at the key
    // size.
    scrambler.bSetKey(long_.data(), 40);
    EXPECT_EQ(Key(scrambler), long_);
}

// Another build's values give other bytes: the settings are the only source of them.
TEST(Scrambler, OtherSettingsScrambleDifferently) {
    STScramblerSettings other = GetScramblerSettings();
    other.singleByteAddend = BYTE(other.singleByteAddend + 1);
    const CXScrambler mine;
    const CXScrambler theirs(other);
    const Bytes key = KeyOneToSixteen();
    // One byte is enough, as the addend enters the one-byte case directly.
    BYTE x = 0x41;
    BYTE y = 0x41;
    mine.EncodeBuffer(&x, 1, key.data());
    theirs.EncodeBuffer(&y, 1, key.data());
    EXPECT_NE(x, y);
}

}  // namespace
