/*
 * Creates image objects by type id and works out a stream's type id by running the codecs'
 * signature tests. Detection walks the ids in rising order through bMatchType, and the id it
 * returns is the kind pCreateCodec takes. Two settings steer this: the format mask can shut off
 * many of the tests and the creation of SWF objects, and the GDI+ switch redirects the creation of
 * four types without touching detection. Filter and extension texts are left to the table
 * functions.
 */
#include "codecs/codec_factory.h"

#include <new>

#include "codecs/bitmap_array_codec.h"
#include "codecs/bmp_codec.h"
#include "codecs/extension_table.h"
#include "codecs/filter_texts.h"
#include "codecs/gdiplus_image.h"
#include "codecs/gif_codec.h"
#include "codecs/ico_codec.h"
#include "codecs/icw_codec.h"
#include "codecs/jpeg_codec.h"
#include "codecs/metafile_signatures.h"
#include "codecs/pcd_codec.h"
#include "codecs/pcx_codec.h"
#include "codecs/png_codec.h"
#include "codecs/psd_codec.h"
#include "codecs/swf_codec.h"
#include "codecs/tga_codec.h"
#include "codecs/tiff_codec.h"
#include "codecs/webp_codec.h"
#include "draw/gdiplus_runtime.h"
#include "foundation/stream_holder.h"
#include "image/image_types.h"

std::unique_ptr<ICodecFactory> pNewCodecFactory(CImageLibrary* owner) {
    return std::unique_ptr<ICodecFactory>(new (std::nothrow) CCodecFactory(owner));
}

CCodecFactory::~CCodecFactory() {
    // Tests m_bGdiplusStarted rather than m_bUseGdiplus: turning the switch off leaves GDI+
    // started, and that counted start still has to be given back.
    if (m_bGdiplusStarted) StopGdiplusCounted();
}

void CCodecFactory::GetFilterTexts(CXString& text) {
    FormatFilterTexts(text);
}

void CCodecFactory::GetExtensionList(CXString& text) {
    FormatExtensionList(text);
}

int32_t CCodecFactory::SetSwfSupport(int32_t enable, intptr_t provider) {
    if (enable) {
        m_mask.Set(CFormatMask::kSwf);
    } else {
        m_mask.Clear(CFormatMask::kSwf);
    }
    // The provider is stored on disabling too; the mask bit alone decides whether SWF is matched
    // and created.
    m_nSwfProvider = provider;
    return 1;
}

// Returns the setting before the call, not whether the call worked: a first call with 1 whose GDI+
// start fails returns 0 and leaves the switch off, as bUsesGdiplusCodecs then shows.
int32_t CCodecFactory::nSetUseGdiplusCodecs(int32_t flag) {
    const int32_t previous = m_bUseGdiplus ? 1 : 0;
    if (!m_bGdiplusStarted) {
        if (flag == 0) {
            m_bUseGdiplus = false;
            return previous;
        }
        // Tried again by every call with a non-zero flag until it once succeeds.
        m_bGdiplusStarted = bStartGdiplusCounted();
    }
    // After one successful start the switch goes on and off here without starting or stopping GDI+
    // again, so this factory holds a single counted start.
    m_bUseGdiplus = flag != 0 && m_bGdiplusStarted;
    return previous;
}

namespace {

template <typename TCodec>
CImage* pNew(CImageLibrary* owner) {
    // Null when memory runs out, so a null from pCreateCodec does not prove that the id is
    // unsupported.
    return new (std::nothrow) TCodec(owner);
}

}  // namespace

CImage* CCodecFactory::pCreateCodec(int32_t typeId) {
    // Comes before the switch so that these four ids bypass their own codecs while GDI+ is on.
    if (m_bUseGdiplus && (typeId == kImageTypeJpeg || typeId == kImageTypeGif ||
                          typeId == kImageTypeTiff || typeId == kImageTypePng))
        return new (std::nothrow) CGdiplusImage(m_pOwner, typeId);
    switch (typeId) {
        case kImageTypeBmp:
            return pNew<CCodecBmp>(m_pOwner);
        case kImageTypeJpeg:
            return pNew<CCodecJpeg>(m_pOwner);
        case kImageTypeGif:
            return pNew<CCodecGif>(m_pOwner);
        case kImageTypePhotoCd:
            return pNew<CCodecPcd>(m_pOwner);
        case kImageTypePsd:
            return pNew<CCodecPsd>(m_pOwner);
        case kImageTypeTga:
            return pNew<CCodecTga>(m_pOwner);
        case kImageTypeTiff:
            return pNew<CCodecTiff>(m_pOwner);
        case kImageTypePng:
            return pNew<CCodecPng>(m_pOwner);
        case kImageTypeIco:
            return pNew<CCodecIco>(m_pOwner);
        case kImageTypeAnimatedCursor:
        case kImageTypeCursor:
            return pNew<CCodecCur>(m_pOwner);
        case kImageTypeBitmapArray:
            return pNew<CCodecBitmapArray>(m_pOwner);
        case kImageTypePcx:
            return pNew<CCodecPcx>(m_pOwner);
        case kImageTypeIbmIcon:
            return pNew<CCodecIcw>(m_pOwner);
        case kImageTypeSwf:
            // SWF is the one type whose creation asks the mask; the other cases create their
            // object whatever the mask says.
            return m_mask.bIsSet(CFormatMask::kSwf) ? pNew<CCodecSwf>(m_pOwner) : nullptr;
        case kImageTypeWebp:
            return pNew<CCodecWebp>(m_pOwner);
        // Metafile images (10, 11) are not part of the image library yet; PDF (102) has no codec.
        default:
            return nullptr;
    }
}

int32_t CCodecFactory::nTypeFromExtension(LPCWSTR extension) {
    return nTypeFromExtensionText(extension);
}

bool CCodecFactory::bMatchType(CStreamHolder* stream, int32_t kind, CXError*, int32_t typeId) {
    if (!stream) return false;
    switch (typeId) {
        case kImageTypeBmp:
            // BMP is the first id nDetectType probes, so data that passes the IBM icon test must
            // be turned away here to reach the later icon probe. With that mask bit cleared the
            // BMP test decides alone.
            if (m_mask.bIsSet(CFormatMask::kIbmIcon) && CCodecIcw::bMatchStream(stream))
                return false;
            return kind != kSourcePackedDib && CCodecBmp::bMatchStream(stream, kind);
        case kImageTypeJpeg:
            return CCodecJpeg::bMatchStream(stream);
        case kImageTypeGif:
            return CCodecGif::bMatchStream(stream);
        case kImageTypeAnimatedCursor:
            return false;  // never recognised by content
        default:
            break;
    }
    // BMP, JPEG, GIF and animated cursors were answered above, so no mask bit of their own can
    // disable them here. An id without a bit gives 0 and is refused.
    const uint32_t bit = CFormatMask::nBitOfType(typeId);
    if (bit == 0 || !m_mask.bIsSet(bit)) return false;
    switch (typeId) {
        case kImageTypePhotoCd:
            return CCodecPcd::bMatchStream(stream);
        case kImageTypePsd:
            return CCodecPsd::bMatchStream(stream);
        case kImageTypeTga:
            return CCodecTga::bMatchStream(stream);
        case kImageTypeTiff:
            return CCodecTiff::bMatchStream(stream);
        case kImageTypePng:
            return CCodecPng::bMatchStream(stream);
        case kImageTypeIco:
            return CCodecIco::bMatchStream(stream, kind);
        case kImageTypeEmf:
            return CCodecEmf::bMatchStream(stream);
        case kImageTypeWmf:
            return CCodecWmf::bMatchStream(stream);
        case kImageTypeCursor:
            return CCodecCur::bMatchStream(stream, kind);
        case kImageTypeBitmapArray:
            return CCodecBitmapArray::bMatchStream(stream, kind);
        case kImageTypePcx:
            return CCodecPcx::bMatchStream(stream);
        case kImageTypeIbmIcon:
            return CCodecIcw::bMatchStream(stream);
        case kImageTypeSwf:
            return CCodecSwf::bMatchStream(stream);
        case kImageTypeWebp:
            return CCodecWebp::bMatchStream(stream);
        default:
            return false;
    }
}

// The lowest matching id wins, TGA excepted, so the order of the id values is part of the result.
// Returns 0 for a null stream, a failed rewind or no match.
int32_t CCodecFactory::nDetectType(CStreamHolder* stream, int32_t kind, CXError* error) {
    if (!stream) return 0;
    for (int32_t type = kImageTypeBmp; type <= kImageTypeWebp; ++type) {
        // A test may leave the position anywhere, so each one starts from a fresh rewind; if that
        // fails, further tests would read from the wrong place.
        if (!stream->bSeek(0, kSeekBegin)) return 0;
        if (!bMatchType(stream, kind, error, type)) continue;
        stream->bSeek(0, kSeekBegin);
        // The rewind above also prepares the stream for the icon test below. That test goes
        // through the mask, so with icons disabled such data stays TGA.
        if (type != kImageTypeTga) return type;
        // The only tie-break: TGA-looking data that also passes the icon test is an icon.
        const int32_t answer =
            bMatchType(stream, kind, error, kImageTypeIco) ? kImageTypeIco : kImageTypeTga;
        stream->bSeek(0, kSeekBegin);
        return answer;
    }
    if (bMatchType(stream, kind, error, kImageTypePdf)) {
        stream->bSeek(0, kSeekBegin);
        return kImageTypePdf;
    }
    return 0;
}
