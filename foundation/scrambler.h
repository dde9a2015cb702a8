// CXScrambler: an in-place, length-keeping, reversible byte scrambler under a 16-byte key,
// with a key derivation from bytes or text. It hides serialized bytes from casual reading
// only: it is obfuscation, not encryption, and nothing may rely on it for secrecy.
#pragma once

#include <cstdint>

#include "foundation/qx_unknown.h"
#include "foundation/scrambler_settings.h"
#include "platform/win32/types.h"

class CXScrambler : public CQXUnknown {
public:
    static constexpr int32_t kKeySize = STScramblerSettings::kKeySize;

    // Reference count 0, zero key, derivation mode 0.
    explicit CXScrambler(const STScramblerSettings& settings = GetScramblerSettings());
    ~CXScrambler() override = default;
    CXScrambler(const CXScrambler&) = delete;
    CXScrambler& operator=(const CXScrambler&) = delete;

    virtual int32_t SetKey16(const BYTE* key);
    // Key = the first min(length, 16) bytes, the rest 0.
    virtual int32_t bSetKey(const BYTE* bytes, int32_t length);
    virtual void DeriveKeyW(BYTE* out, LPCWSTR text) const;
    virtual void DeriveKeyA(BYTE* out, LPCSTR text) const;
    virtual int32_t SetKeyFromTextW(LPCWSTR text);
    virtual int32_t SetKeyFromTextA(LPCSTR text);
    // Scramble / unscramble `length` bytes in place under `key` (null: the own key).
    virtual void Encode(BYTE* run, int32_t length, const BYTE* key) const;
    virtual void EncodeBuffer(BYTE* run, int32_t length, const BYTE* key) const;
    virtual void Decode(BYTE* run, int32_t length, const BYTE* key) const;
    virtual void DecodeBuffer(BYTE* run, int32_t length, const BYTE* key) const;
    virtual void DeriveKey(BYTE* out, const BYTE* bytes, int32_t count) const;
    virtual int32_t nGetScrambledLength(int32_t length) const { return length; }
    virtual int32_t nGetPlainLength(int32_t length) const { return length; }
    virtual const BYTE* pGetKey() const { return m_key; }
    virtual int32_t nGetKeySize() const { return kKeySize; }

private:
    BYTE nKeySum(const BYTE* key) const;

    BYTE m_key[kKeySize] = {};
    int32_t m_nDerivationMode = 0;
    const STScramblerSettings& m_settings;
};
