// CCodecFactory: the codec subsystem's ICodecFactory: the image objects of every type id, the
// signature tests gated by the enabled-format mask and the source kind, probing in type-id
// order, and the extension and filter tables.
#pragma once

#include <cstdint>

#include "image/codec_factory.h"

class CCodecFactory final : public ICodecFactory {
public:
    explicit CCodecFactory(CImageLibrary* owner) : m_pOwner(owner) {}
    // Gives back the counted GDI+ start of the switch.
    ~CCodecFactory() override;
    CCodecFactory(const CCodecFactory&) = delete;
    CCodecFactory& operator=(const CCodecFactory&) = delete;

    void GetFilterTexts(CXString& text) override;
    void GetExtensionList(CXString& text) override;
    int32_t SetSwfSupport(int32_t enable, intptr_t provider) override;
    int32_t nSetUseGdiplusCodecs(int32_t flag) override;
    CImage* pCreateCodec(int32_t typeId) override;
    int32_t nTypeFromExtension(LPCWSTR extension) override;
    int32_t nDetectType(CStreamHolder* stream, int32_t kind, CXError* error) override;
    bool bMatchType(CStreamHolder* stream, int32_t kind, CXError* error, int32_t typeId) override;

    CFormatMask& rGetFormatMask() override { return m_mask; }
    intptr_t nGetSwfProvider() const override { return m_nSwfProvider; }
    bool bUsesGdiplusCodecs() const override { return m_bUseGdiplus; }

private:
    CImageLibrary* m_pOwner;
    CFormatMask m_mask;
    bool m_bUseGdiplus = false;
    bool m_bGdiplusStarted = false;  // and succeeded
    intptr_t m_nSwfProvider = 0;
};
