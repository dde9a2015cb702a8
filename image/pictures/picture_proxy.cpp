/*
 * Finds a decoder that can open the given data and then stands in for the picture it produced. A
 * load runs bSearch, which tries one new decoder picture after another and keeps the first that
 * succeeds as m_pInner; most other calls are handed on to it. Drawing goes through
 * pPictureForSurface, which converts the picture when the surface cannot draw it and keeps the
 * conversion in m_conversions. Copies from pGetBitmap share the inner picture until MakeOwnCopy
 * separates them. Whatever replaces or changes the inner picture must also clear the conversions
 * made from it.
 */
#include "image/pictures/picture_proxy.h"

#include <atomic>
#include <new>
#include <typeinfo>
#include <utility>

#include "draw/draw_context.h"
#include "draw/draw_surface.h"
#include "draw/model/image_draw_params.h"
#include "draw/pixel_lock.h"
#include "foundation/data_source.h"
#include "foundation/mem_block.h"
#include "foundation/stream_holder.h"
#include "foundation/xerror.h"
#include "foundation/xstring.h"
#include "image/pictures/dib_pixels.h"
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/library_frame_picture.h"
#include "image/pictures/library_picture.h"
#include "image/pictures/pdf_picture.h"
#include "image/pictures/pixel_lock_base.h"
#include "image/pictures/save_options.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "vm/protocol/pdf_component.h"

namespace {

// Error number with which a loader asks the search to stop.
constexpr uint32_t kErrorLoaderStop = 1025;

// Folds only the letters A to Z, independent of the locale. A text shorter than ascii fails at its
// terminating zero, before the loop can run past it, and the final check rejects a longer one:
// "SVG" matches "svg", "svgz" does not.
bool bSameTextIgnoringCase(LPCWSTR text, const char* ascii) {
    for (; *ascii != 0; ++text, ++ascii) {
        char16_t c = *text;
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        char a = *ascii;
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (c != static_cast<char16_t>(a)) return false;
    }
    return *text == 0;
}

// Gives the result codes bSearch expects: 2 keeps the picture and ends the search, 0 lets the next
// decoder try. The third code, 1, ends the search without a picture and comes only from
// bLoadFromLoader.
int32_t nLoaded(bool loaded) {
    return loaded ? 2 : 0;
}

}  // namespace

// Chooses which decoder is tried first, from the text after the last dot. "art/logo.SVG" gives the
// SVG decoder, while "scan.pdf.bak" gives none because only "bak" is compared. The choice affects
// the order alone: a misnamed file still reaches the other decoders.
CPictureProxy::EDecoder nPreferredDecoder(LPCWSTR name) {
    if (name == nullptr) return CPictureProxy::kDecoderNone;
    LPCWSTR end = name;
    while (*end != 0)
        ++end;
    for (LPCWSTR c = end; c != name;) {
        --c;
        // A separator met before a dot means the last part of the path has no extension, so the
        // dot in "set.svg/photo" is not taken for one.
        if (*c == u'/' || *c == u'\\') break;
        if (*c != u'.') continue;
        LPCWSTR extension = c + 1;
        if (bSameTextIgnoringCase(extension, "svg")) return CPictureProxy::kDecoderSvg;
        if (bSameTextIgnoringCase(extension, "pdf")) return CPictureProxy::kDecoderPdf;
        if (bSameTextIgnoringCase(extension, "qxpic")) return CPictureProxy::kDecoderRuntimeFormat;
        break;
    }
    return CPictureProxy::kDecoderNone;
}

CPictureProxy::CPictureProxy(CImageLibrary* owner) : CPicture(owner) {}

CPictureProxy::~CPictureProxy() {
    EndConversions();
}

// The options steer later searches; a picture that is already loaded stays as it is.
void CPictureProxy::SetOptions(bool preferGdiplus, bool allowIconFrames,
                               bool acceptGdiplusMetafiles) {
    m_bPreferGdiplus = preferGdiplus ? 1 : 0;
    m_bAllowIconFrames = allowIconFrames ? 1 : 0;
    m_bAcceptGdiplusMetafiles = acceptGdiplusMetafiles ? 1 : 0;
}

bool CPictureProxy::bGdiplusFirst() const {
    return m_bPreferGdiplus != 0;
}

// The new picture gets its reference before the old one is released, so setting the picture that
// is already inside cannot destroy it. The shared mark is cleared as well, so a caller that wants
// it must set it afterwards.
void CPictureProxy::SetInner(CPicture* picture) {
    if (picture != nullptr) picture->AddRef();
    EndConversions();
    m_pInner = picture;
    m_bSharedInner = false;
}

// Empties the proxy. The conversions must go together with the inner picture because they are
// found by the address of their source, and a later picture could be created at the same address
// and match a stale entry.
void CPictureProxy::EndConversions() {
    // The member is cleared before Release runs, so it never points at a picture that may already
    // be gone.
    if (m_pInner != nullptr) std::exchange(m_pInner, nullptr)->Release();
    m_bSharedInner = false;
    m_conversions.clear();
}

// Separates this proxy from a shared inner picture before a change. Conversions are dropped even
// when nothing is shared, since they would go on showing the pixels from before the change.
// Callers must fetch their forward target after this call, because m_pInner may have been
// replaced.
void CPictureProxy::MakeOwnCopy() {
    m_conversions.clear();
    if (!m_bSharedInner || m_pInner == nullptr) return;
    CPicture* rendering = m_pInner->pRenderToBitmap(0);
    // Without a rendering the shared picture stays: a change then shows in both copies,
    // which is better than losing the picture.
    if (rendering == nullptr) return;
    // The shared picture is released only now because the rendering was made from it. The
    // rendering's own reference passes to m_pInner, so no AddRef follows.
    m_pInner->Release();
    m_pInner = rendering;
    m_bSharedInner = false;
}

// ---- The search

namespace {
// Both hooks are null until another part of the program registers them; until then the SVG and PDF
// attempts produce no picture and the search moves on.
std::atomic<SvgPictureMaker> gSvgPictureMaker{nullptr};
std::atomic<PdfUtilsSource> gPdfUtilsSource{nullptr};

IPdfUtils* pPdfUtils() {
    const PdfUtilsSource source = gPdfUtilsSource.load();
    return source != nullptr ? source() : nullptr;
}
}  // namespace

// A later registration replaces the earlier one, and null switches the SVG attempt off.
void RegisterSvgPictureMaker(SvgPictureMaker maker) {
    gSvgPictureMaker.store(maker);
}

void RegisterPdfUtilsSource(PdfUtilsSource source) {
    gPdfUtilsSource.store(source);
}

// Brackets one search: the PDF utilities are told 0 when it starts and 1 when it ends, whichever
// return is taken. The pointer is kept so that both calls reach the same object even if the
// registered source changes in between.
class CPictureProxy::CSearchState {
public:
    CSearchState() : m_pUtils(pPdfUtils()) {
        if (m_pUtils != nullptr) m_pUtils->SetSearchState(0);
    }
    ~CSearchState() {
        if (m_pUtils != nullptr) m_pUtils->SetSearchState(1);
    }
    // A copy would report the end of the search a second time.
    CSearchState(const CSearchState&) = delete;
    CSearchState& operator=(const CSearchState&) = delete;
    IPdfUtils* pGetUtils() const { return m_pUtils; }

private:
    IPdfUtils* m_pUtils;
};

// Makes an empty picture for one decoder, with one reference that the caller must release. Null
// means the decoder is not available here, and bSearch treats that like a failed attempt.
CPicture* CPictureProxy::pNewDecoderPicture(EDecoder type) {
    CPicture* picture = nullptr;
    switch (type) {
        case kDecoderIconFrames:
            // Icon frames are tried only when GDI+ is preferred and the frames are allowed; with
            // either option off this step yields nothing.
            if (m_bPreferGdiplus != 0 && m_bAllowIconFrames != 0) {
                picture = new (std::nothrow) CLibraryFramePicture(pGetOwner());
            }
            break;
        case kDecoderPreferred:
        case kDecoderSecond:
            // The two general decoders swap places with the option. With GDI+ first,
            // kDecoderPreferred makes the GDI+ picture and kDecoderSecond the codec-backed one;
            // otherwise it is the other way round. A full search therefore reaches both in either
            // setting.
            if ((type == kDecoderPreferred) == bGdiplusFirst()) {
                auto* gdiplus = new (std::nothrow) CGdiplusPicture(pGetOwner());
                // The search tries the codec-backed picture as its other decoder.
                if (gdiplus != nullptr) gdiplus->SetLibraryFallback(false);
                picture = gdiplus;
            } else {
                picture = new (std::nothrow) CLibraryPicture(pGetOwner());
            }
            break;
        case kDecoderSvg:
            // This return skips the AddRef at the end, so a maker has to hand over its picture
            // with one reference already counted.
            if (SvgPictureMaker maker = gSvgPictureMaker.load()) return maker(pGetOwner());
            break;
        case kDecoderPdf:
            if (IPdfUtils* utils = pPdfUtils()) {
                IPdfPicture* document = utils->pNewPdfPicture(0);
                if (document == nullptr) break;
                picture = new (std::nothrow) CPdfPicture(pGetOwner(), document);
                // CPdfPicture takes over the document only when it is constructed. If its
                // allocation fails no destructor will run, so the reference is given back here.
                if (picture == nullptr) document->Release();
            }
            break;
        default:
            // The runtime answers no "FactoryPIC".
            break;
    }
    if (picture != nullptr) picture->AddRef();
    return picture;
}

// Runs tryLoad on a new picture from each decoder until one answers other than 0. The preferred
// decoder goes first, then the rest in the order of the enumeration. True means that m_pInner now
// holds the loaded picture; false covers both a search that found nothing and one that was told to
// stop.
bool CPictureProxy::bSearch(EDecoder preferred, const TryLoad& tryLoad, CXError* error) {
    const CSearchState state;
    // The old picture goes before the first attempt, so a failed load leaves the proxy empty. It
    // also lets the success branch store the new picture without releasing anything.
    EndConversions();
    const auto attempt = [&](EDecoder type) {
        std::unique_ptr<CPicture, PictureRelease> picture(pNewDecoderPicture(type));
        if (!picture) return 0;
        const int32_t result = tryLoad(picture.get());
        // Decoders that failed earlier may have left their messages in the caller's error, so
        // success clears it. The picture's reference moves into m_pInner; after any other result
        // the holder releases the picture.
        if (result == 2) {
            if (error != nullptr) error->Clear();
            m_pInner = picture.release();
        }
        return result;
    };
    if (preferred != kDecoderNone) {
        const int32_t result = attempt(preferred);
        if (result != 0) return result == 2;
    }
    // The loop counts through the enumeration, so a decoder is reached only if its value lies
    // between these two ends, and its place there sets its turn. With PDF preferred, PDF has
    // already been tried above and is skipped here.
    for (int32_t type = kDecoderIconFrames; type <= kDecoderRuntimeFormat; ++type) {
        if (type == preferred) continue;
        const int32_t result = attempt(static_cast<EDecoder>(type));
        if (result != 0) return result == 2;
    }
    return false;
}

bool CPictureProxy::bLoadFromFile(LPCWSTR name, int32_t mode, CXError* error) {
    return bSearch(
        nPreferredDecoder(name),
        [&](CPicture* picture) { return nLoaded(picture->bLoadFromFile(name, mode, error)); },
        error);
}

// A null stream is still passed to the decoders, without a name or a seek. After a failed search
// the stream stands wherever the last attempt left it.
bool CPictureProxy::bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) {
    const EDecoder preferred =
        stream != nullptr ? nPreferredDecoder(stream->pGetName()) : kDecoderNone;
    const uint64_t start = stream != nullptr ? stream->nGetPosition() : 0;
    return bSearch(
        preferred,
        [&](CPicture* picture) {
            // Every decoder reads from where the caller's stream stood.
            if (stream != nullptr) stream->bSeek(static_cast<int64_t>(start), 0);
            return nLoaded(picture->bLoadFromStream(stream, kind, error));
        },
        error);
}

bool CPictureProxy::bLoadFromContainer(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                                       CXError* error) {
    return bSearch(
        kDecoderNone,
        [&](CPicture* picture) {
            return nLoaded(picture->bLoadFromContainer(container, name1, name2, error));
        },
        error);
}

// Bytes in memory carry no file name, so there is no hint and the decoders run in their plain
// order.
bool CPictureProxy::bLoadFromMemory(const STMemoryBytes* bytes, int32_t flag, CXError* error) {
    return bSearch(
        kDecoderNone,
        [&](CPicture* picture) { return nLoaded(picture->bLoadFromMemory(bytes, flag, error)); },
        error);
}

bool CPictureProxy::bLoadFromResource(HINSTANCE module, LPCWSTR name, LPCWSTR type,
                                      CXError* error) {
    return bSearch(
        kDecoderNone,
        [&](CPicture* picture) {
            return nLoaded(picture->bLoadFromResource(module, name, type, error));
        },
        error);
}

bool CPictureProxy::bLoadFromLoader(IVMLoader* loader, LPCWSTR name, int32_t mode, CXError* error) {
    return bSearch(
        nPreferredDecoder(name),
        [&](CPicture* picture) -> int32_t {
            if (picture->bLoadFromLoader(loader, name, mode, error)) return 2;
            // This number ends the search at once instead of letting the remaining decoders ask
            // the loader again. It can only be seen when the caller passed an error object;
            // without one, a failure always moves on to the next decoder.
            return error != nullptr && error->nGetErrorNumber() == kErrorLoaderStop ? 1 : 0;
        },
        error);
}

bool CPictureProxy::bLoadFromDataSource(IVMLoader* loader, CXDataSource* source, CXError* error) {
    return bSearch(
        source != nullptr ? nPreferredDecoder(source->pGetFileName()) : kDecoderNone,
        [&](CPicture* picture) {
            return nLoaded(picture->bLoadFromDataSource(loader, source, error));
        },
        error);
}

// Raw pixels go through the same search as encoded data: a decoder picture that takes no pixels,
// such as CPdfPicture, answers false and the next one is asked.
bool CPictureProxy::bSetPixels(const void* pixels, int32_t pixelType, const SIZE* size,
                               int32_t stride, int32_t reserved, CXError* error) {
    return bSearch(
        kDecoderNone,
        [&](CPicture* picture) {
            return nLoaded(picture->bSetPixels(pixels, pixelType, size, stride, reserved, error));
        },
        error);
}

// ---- Forwarding

bool CPictureProxy::bSaveToFile(LPCWSTR name, const CImageDrawParams* options, CXError* error) {
    // The forward target is fetched anew at each call because a load or MakeOwnCopy can replace
    // the inner picture. Without a target the forwarding methods give a neutral answer, here
    // false.
    CPicture* target = pGetForwardTarget();
    return target != nullptr && target->bSaveToFile(name, options, error);
}

bool CPictureProxy::bSaveToDataBlock(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                                     CXError* error) {
    CPicture* target = pGetForwardTarget();
    return target != nullptr && target->bSaveToDataBlock(container, name1, name2, error);
}

bool CPictureProxy::bSaveToStream(CStreamHolder* stream, const CImageDrawParams* options,
                                  CXError* error) {
    CPicture* target = pGetForwardTarget();
    return target != nullptr && target->bSaveToStream(stream, options, error);
}

bool CPictureProxy::bSaveRendered(CStreamHolder* stream, const CImageDrawParams* options,
                                  CDrawParams* params, const SIZE* size, const CDblRect* clip) {
    CPicture* target = pGetForwardTarget();
    return target != nullptr && target->bSaveRendered(stream, options, params, size, clip);
}

int32_t CPictureProxy::nGetWidth() {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->nGetWidth() : 0;
}

int32_t CPictureProxy::nGetHeight() {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->nGetHeight() : 0;
}

bool CPictureProxy::bIsAnimated() {
    CPicture* target = pGetForwardTarget();
    return target != nullptr && target->bIsAnimated();
}

IImageFacade* CPictureProxy::pGetImageFacade() {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->pGetImageFacade() : nullptr;
}

// An empty proxy counts as transparent, so a caller does not take it for a picture that hides what
// lies behind it.
bool CPictureProxy::bHasTransparency() {
    CPicture* target = pGetForwardTarget();
    return target == nullptr || target->bHasTransparency();
}

bool CPictureProxy::bCoversArea(const CDblRect* area) {
    CPicture* target = pGetForwardTarget();
    return target == nullptr || target->bCoversArea(area);
}

// An empty proxy reports one page and, below, page 0 as the current one, so page numbers start at
// zero and the pair stays consistent.
int32_t CPictureProxy::nGetPageCount() {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->nGetPageCount() : 1;
}

int32_t CPictureProxy::nGetCurrentPage() {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->nGetCurrentPage() : 0;
}

bool CPictureProxy::bSelectPage(int32_t page) {
    // The page is part of the inner picture's state, so a shared picture is separated first;
    // otherwise the other holder would change page too.
    MakeOwnCopy();
    CPicture* target = pGetForwardTarget();
    return target != nullptr && target->bSelectPage(page);
}

CImageAnimation* CPictureProxy::pGetAnimation() {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->pGetAnimation() : nullptr;
}

void CPictureProxy::GetInfoText(CXString* text) {
    CPicture* target = pGetForwardTarget();
    if (target != nullptr) {
        target->GetInfoText(text);
    } else if (text != nullptr) {
        *text = static_cast<LPCWSTR>(nullptr);
    }
}

// Without a target the frame grid is 1 by 1, which keeps divisions by the frame counts valid.
int32_t CPictureProxy::nGetFrameCountX() {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->nGetFrameCountX() : 1;
}

int32_t CPictureProxy::nGetFrameCountY() {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->nGetFrameCountY() : 1;
}

void CPictureProxy::SetNamedValue(LPCWSTR name, const CVMValue* value) {
    if (CPicture* target = pGetForwardTarget()) target->SetNamedValue(name, value);
}

CPicture* CPictureProxy::pToBitmapPicture(IDrawContext* context, const SIZE* size, int32_t mode,
                                          int32_t flags) {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->pToBitmapPicture(context, size, mode, flags) : nullptr;
}

CBitmapEffects* CPictureProxy::pCreateBitmapEffects(const int32_t* options, int32_t count,
                                                    void* reserved) {
    // The effects are created on this proxy's own copy so that they do not work on a picture
    // another proxy also holds.
    MakeOwnCopy();
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->pCreateBitmapEffects(options, count, reserved) : nullptr;
}

bool CPictureProxy::GetPlacement(CDrawParams* params, CIntRect* part, const CIntRect* given) {
    CPicture* target = pGetForwardTarget();
    return target != nullptr && target->GetPlacement(params, part, given);
}

int32_t CPictureProxy::nGetSaveKind(int32_t a, int32_t b) {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->nGetSaveKind(a, b) : 2;
}

bool CPictureProxy::bSaveToMemory(CMemBlock* block, const CImageDrawParams* options,
                                  CXError* error) {
    CPicture* target = pGetForwardTarget();
    return target != nullptr && target->bSaveToMemory(block, options, error);
}

LPCWSTR CPictureProxy::pGetFormatName() {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->pGetFormatName() : u"";
}

IPixelLock* CPictureProxy::pLockPixels(int32_t rowOrder, int32_t access) {
    // Only access values with the lowest bit set separate a shared picture: 1 and 3 do, 0 and 2 do
    // not. Callers that merely read should leave the bit clear, because setting it also throws
    // away the conversions kept for drawing.
    if (access & 1) MakeOwnCopy();
    CPicture* target = pGetForwardTarget();
    CPicture* drawable = target != nullptr ? target->pGetDrawable() : nullptr;
    return drawable != nullptr ? drawable->pLockPixels(rowOrder, access) : nullptr;
}

bool CPictureProxy::bGetProperty(int32_t number, CVMValue* out) {
    CPicture* target = pGetForwardTarget();
    return target != nullptr && target->bGetProperty(number, out);
}

bool CPictureProxy::bSetProperty(int32_t number, const CVMValue* value, CXError* error) {
    MakeOwnCopy();
    CPicture* target = pGetForwardTarget();
    return target != nullptr && target->bSetProperty(number, value, error);
}

void CPictureProxy::pGetPropertyList(CXGrowArray* numbers) {
    if (CPicture* target = pGetForwardTarget()) target->pGetPropertyList(numbers);
}

CPicture* CPictureProxy::pRenderToBitmap(int32_t flags) {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->pRenderToBitmap(flags) : nullptr;
}

// Makes a cheap copy: a second proxy with the same options that refers to this one's forward
// target instead of duplicating pixels. With no target the copy is an empty proxy. The caller
// receives one reference.
CPicture* CPictureProxy::pGetBitmap(int32_t) {
    CPictureProxy* copy = new (std::nothrow) CPictureProxy(pGetOwner());
    if (copy == nullptr) return nullptr;
    copy->AddRef();
    copy->SetOptions(m_bPreferGdiplus != 0, m_bAllowIconFrames != 0,
                     m_bAcceptGdiplusMetafiles != 0);
    if (CPicture* target = pGetForwardTarget()) {
        copy->SetInner(target);
        // Set after SetInner, which clears the mark. It makes MakeOwnCopy render a separate
        // picture before the copy is changed.
        copy->m_bSharedInner = true;
    }
    return copy;
}

GpImage* CPictureProxy::pGetGdiplusImage() {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->pGetGdiplusImage() : nullptr;
}

bool CPictureProxy::bGetResolution(int32_t* x, int32_t* y) {
    CPicture* target = pGetForwardTarget();
    return target != nullptr && target->bGetResolution(x, y);
}

double CPictureProxy::dGetScale() {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->dGetScale() : 1.0;
}

void CPictureProxy::SetScale(double scale) {
    if (CPicture* target = pGetForwardTarget()) target->SetScale(scale);
}

CFrameList* CPictureProxy::pGetFrameList() {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->pGetFrameList() : nullptr;
}

CPicture* CPictureProxy::pGetWicPicture() {
    return m_pInner != nullptr ? m_pInner->pGetWicPicture() : nullptr;
}

int32_t CPictureProxy::nGetBitsPerPixel(int32_t flags) {
    CPicture* target = pGetForwardTarget();
    return target != nullptr ? target->nGetBitsPerPixel(flags) : 32;
}

IPreparedBitmap* CPictureProxy::pCreatePreparedBitmap(IDrawContext* context, const CIntRect* part) {
    CPicture* target = pGetForwardTarget();
    CPicture* drawable = target != nullptr ? target->pGetDrawable() : nullptr;
    return drawable != nullptr ? drawable->pCreatePreparedBitmap(context, part) : nullptr;
}

// Steps through nested pictures by asking each drawable in turn; an empty proxy at any level ends
// the chain with null.
CPicture* CPictureProxy::pGetInnermost() {
    CPicture* drawable = m_pInner != nullptr ? m_pInner->pGetDrawable() : nullptr;
    return drawable != nullptr ? drawable->pGetInnermost() : nullptr;
}

// ---- Drawing

namespace {

// The pixel type that hands the locked pixels to bSetPixels as they are: the codec-backed and
// GDI+ pictures take type 0 as straight alpha, so premultiplied GDI+ rows go as type 6.
int32_t nPixelTypeOfLock(CPicture* source, IPixelLock* lock) {
    // The lock must have 24 or 32 bits per pixel, which the caller checks: whatever is not 24 is
    // treated as four bytes per pixel.
    if (lock->nGetBitsPerPixel() == 24) return kPixelBgr;
    if (!lock->bHasAlpha()) return kPixelBgrx;
    PixelFormat format = 0;
    GpImage* image = source->pGetGdiplusImage();
    // The alpha kind is read from the GDI+ image's format, where the PAlpha flag marks
    // premultiplied colours. A picture without a GDI+ image, or whose format cannot be read, is
    // passed on as straight alpha.
    if (image != nullptr && GdipGetImagePixelFormat(image, &format) == Ok &&
        (format & PixelFormatPAlpha) != 0) {
        return kPixelBgraPremultiplied;
    }
    return kPixelBgra;
}

}  // namespace

// Returns a picture the surface can draw, or null: the drawable itself, a kept conversion, or a
// new one. The result is borrowed, so callers must not release it; a conversion lives only until
// m_conversions is next cleared.
CPicture* CPictureProxy::pPictureForSurface(IDrawSurface* surface) {
    CPicture* target = pGetForwardTarget();
    CPicture* drawable = target != nullptr ? target->pGetDrawable() : nullptr;
    if (drawable == nullptr || surface == nullptr) return nullptr;
    if (surface->bCanDrawImage(drawable)) return drawable;
    // Only conversions of this drawable: a frame picture's other frames have their own.
    for (const STConversion& conversion : m_conversions) {
        if (conversion.pSource == drawable && surface->bCanDrawImage(conversion.picture.get()))
            return conversion.picture.get();
    }
    std::unique_ptr<CPicture, PictureRelease> converted(surface->pNewCompatibleImage());
    if (!converted) return nullptr;
    // A surface that cannot tell it draws its own kind of picture gets the conversion made
    // for that kind before, not one more copy at every drawing.
    const CPicture& made = *converted;
    for (const STConversion& conversion : m_conversions) {
        const CPicture& kept = *conversion.picture;
        if (conversion.pSource == drawable && typeid(kept) == typeid(made))
            return conversion.picture.get();
    }
    bool moved = false;
    // Drawables below 24 bits per pixel skip the direct move and take the PNG route, as does one
    // that cannot be locked or whose pixels the new picture refuses.
    if (drawable->nGetBitsPerPixel(0) >= 24) {
        // bSetPixels takes rows top first; a codec-backed picture stores them bottom up.
        if (IPixelLock* lock = drawable->pLockPixels(kRowOrderTopFirst, 0)) {
            const SIZE size{lock->nGetWidth(), lock->nGetHeight()};
            const int32_t bits = lock->nGetBitsPerPixel();
            if (bits == 24 || bits == 32) {
                moved = converted->bSetPixels(lock->pGetBits(), nPixelTypeOfLock(drawable, lock),
                                              &size, lock->nGetStride(), 0, nullptr);
            }
            // The lock ends before the PNG route below asks the same drawable to save itself.
            lock->Unlock();
        }
    }
    if (!moved) {
        // The pixels travel as PNG when they cannot be moved directly.
        CMemBlock block;
        CImageDrawParams png;
        SetSaveFormat(png, kSaveFormatPng);
        if (drawable->bSaveToMemory(&block, &png, nullptr) && block.nGetSize() > 0) {
            const STMemoryBytes bytes{block.pGetData(), static_cast<size_t>(block.nGetSize())};
            moved = converted->bLoadFromMemory(&bytes, 0, nullptr);
        }
    }
    if (!moved) return nullptr;
    // A copy draws at the size its source would (a surface snapshot's scale).
    converted->SetScale(drawable->dGetScale());
    CPicture* drawn = converted->pGetDrawable();
    if (drawn == nullptr) return nullptr;
    // The surface's new image may be a wrapper around the picture that is really drawn. Only that
    // inner picture is kept, and it gets its reference first because resetting the holder releases
    // the wrapper, which might own the last one.
    if (drawn != converted.get()) {
        drawn->AddRef();
        converted.reset(drawn);
    }
    // From here the list owns the conversion, so the plain pointer returned below stays valid
    // after the local holder is gone.
    m_conversions.push_back(STConversion{drawable, std::move(converted)});
    return drawn;
}

// Returns 0 when there is no context or no picture fits the surface; otherwise the result is that
// of the picture drawn.
int32_t CPictureProxy::Draw(IDrawContext* context, CDrawParams* params, const CDblRect* target,
                            const CIntRect* part, const CDblRect* clip) {
    if (context == nullptr) return 0;
    IDrawSurface* surface = context->pGetSurface();
    CPicture* picture = pPictureForSurface(surface);
    const int32_t result =
        picture != nullptr ? picture->Draw(context, params, target, part, clip) : 0;
    // pGetSurface hands out a reference, given back only after drawing so that the surface lasts
    // as long as the picture uses it.
    if (surface != nullptr) surface->Release();
    return result;
}

// Chooses the picture just as Draw does, but has no result: if none fits the surface, nothing is
// drawn and the caller is not told.
void CPictureProxy::DrawInRect(IDrawContext* context, const CDblRect* rect, int32_t stretch) {
    if (context == nullptr) return;
    IDrawSurface* surface = context->pGetSurface();
    if (CPicture* picture = pPictureForSurface(surface))
        picture->DrawInRect(context, rect, stretch);
    if (surface != nullptr) surface->Release();
}
