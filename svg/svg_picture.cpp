/*
 * Turns SVG bytes into a parsed tree through the runtime's XML component and answers size, drawing
 * and reference queries from that tree. A direct load takes the lock, empties the picture with
 * Reset, sets or clears the folder that relative references start from, and hands the parser's
 * result to bTakeDocument. The lock is recursive because one loader may call another while holding
 * it. Drawing passes the kept document, the colours and the scale to the renderer member, whose
 * collected ids refer to the tree. Data URLs are decoded by a free function that needs no picture.
 */
#include "svg/svg_picture.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "codecs/codec_helpers.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/model/draw_params.h"
#include "foundation/base64.h"
#include "foundation/data_container.h"
#include "foundation/held_reference.h"
#include "foundation/mem_block.h"
#include "foundation/module_def.h"
#include "foundation/module_resources.h"
#include "foundation/path_parts.h"
#include "foundation/stream_holder.h"
#include "foundation/url_decode.h"
#include "foundation/vm_links.h"
#include "foundation/xerror.h"
#include "image/library/image_library.h"
#include "platform/win32/kernel.h"
#include "svg/svg_document_size.h"
#include "svg/svg_document_walk.h"
#include "svg/svg_int_conversion.h"
#include "svg/svg_wide_text.h"
#include "vm/protocol/vm_services.h"
#include "vm/protocol/xml_components.h"
#include "vm/vm_value.h"

namespace {

constexpr int32_t kMaxPathCharacters = 260;
constexpr double kDefaultSide = 100.0;

// A report already on the error object (the picture proxy's earlier decoders say why a file
// could not be read) is more telling than this one, and stays.
void ReportNotLoaded(CXError* error) {
    if (error != nullptr && !error->bIsError()) error->SetError(gModuleDef, kErrorImageNotLoaded);
}

bool bStartsWithIgnoringCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

CSvgPicture::CSvgPicture(CImageLibrary* owner) : CVectorPicture(owner) {
    // Without the VM services m_pXml stays null. The parsing loaders test for that and return
    // false without setting an error.
    if (gpVMServices != nullptr) {
        m_pXml = static_cast<IXmlManagerProxy*>(gpVMServices->pQueryComposanteProxy(
            kXmlManagerProxy, kXmlComposante, kXmlManagerName, nullptr));
    }
}

CSvgPicture::~CSvgPicture() {
    // The tree goes before the component that parsed it.
    Reset();
    if (m_pXml != nullptr) m_pXml->Release();
}

void CSvgPicture::Reset() {
    // The id map's handles keep the old tree alive.
    m_renderer.Reset();
    if (m_pDocument != nullptr) m_pDocument->Release();
    m_pDocument = nullptr;
    // Back to "not searched", so that the next bHasText looks through the new document.
    m_nHasText = -1;
    m_downloads.Clear();
}

void CSvgPicture::SetDirectoryFrom(LPCWSTR name) {
    if (name == nullptr || name[0] == 0) {
        m_directory.Clear();
        return;
    }
    // Up to and including the last separator, either kind.
    int32_t end = 0;
    // Both separators count, so "C:\art/logo.svg" ends at 7 and keeps "C:\art/". A name without a
    // separator leaves end at 0 and sets no characters.
    for (int32_t i = 0; name[i] != 0; ++i)
        if (name[i] == u'\\' || name[i] == u'/') end = i + 1;
    m_directory.nSetN(name, end);
}

// Stores the parser's pointer as the picture's own reference, which Reset later releases. The old
// pointer is overwritten without a release, so callers must have run Reset first.
bool CSvgPicture::bTakeDocument(IXmlDocument* document, CXError* error) {
    if (document == nullptr) {
        ReportNotLoaded(error);
        return false;
    }
    m_pDocument = document;
    ReleaseRendering();
    Held<IXmlNode> root(pFindRoot());
    // A document without a root stays loaded (nothing is drawn from it), without an error.
    return root != nullptr;
}

bool CSvgPicture::bParseMemory(const void* bytes, size_t count, CXError* error) {
    if (m_pXml == nullptr) return false;
    return bTakeDocument(m_pXml->pParseMemory(bytes, count, 0, error), error);
}

bool CSvgPicture::bLoadFromFile(LPCWSTR name, int32_t, CXError* error) {
    std::lock_guard<std::recursive_mutex> hold(rGetLock());
    Reset();
    if (m_pXml == nullptr) return false;
    // The folder is set before parsing and stays set when the parse fails.
    SetDirectoryFrom(name);
    CVMValue path;
    path.SetHeapUnicode(name != nullptr ? name : u"");
    return bTakeDocument(m_pXml->pParseFile(path.pGetRecord(), 2, 0, 0, error), error);
}

bool CSvgPicture::bLoadFromStream(CStreamHolder* stream, int32_t, CXError* error) {
    std::lock_guard<std::recursive_mutex> hold(rGetLock());
    Reset();
    if (m_pXml == nullptr || stream == nullptr) return false;
    SetDirectoryFrom(stream->pGetName());
    // The range is a bare pointer and size that owns nothing, so the block stays in scope until
    // the parse has finished.
    CMemBlock block;
    STMemoryRange range{nullptr, 0};
    ReadWholeStream(stream, range, &block);
    return bParseMemory(range.pData, range.nSize, error);
}

bool CSvgPicture::bLoadFromContainer(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                                     CXError* error) {
    std::lock_guard<std::recursive_mutex> hold(rGetLock());
    Reset();
    if (m_pXml == nullptr || container == nullptr) return false;
    m_directory.Clear();
    const void* data = nullptr;
    uint32_t size = 0;
    // A failed read returns false without a report from here, while a successful read that
    // delivers no bytes is reported as an image that was not loaded.
    if (!container->ReadBlock(name1, name2, &data, &size)) return false;
    if (data == nullptr || size == 0) {
        ReportNotLoaded(error);
        return false;
    }
    return bParseMemory(data, size, error);
}

bool CSvgPicture::bLoadFromMemory(const STMemoryBytes* bytes, int32_t useGlobalColours,
                                  CXError* error) {
    std::lock_guard<std::recursive_mutex> hold(rGetLock());
    Reset();
    if (m_pXml == nullptr) return false;
    m_directory.Clear();
    // Stored before the bytes are tested, so the flag changes even when the load then fails. Reset
    // does not touch it.
    m_bUseGlobalColours = useGlobalColours != 0;
    if (bytes == nullptr) {
        ReportNotLoaded(error);
        return false;
    }
    return bParseMemory(bytes->pData, bytes->nSize, error);
}

bool CSvgPicture::bLoadFromResource(HINSTANCE module, LPCWSTR id, LPCWSTR type, CXError* error) {
    std::lock_guard<std::recursive_mutex> hold(rGetLock());
    Reset();
    if (m_pXml == nullptr) return false;
    uint32_t size = 0;
    // An integer resource id travels in the low 16 bits of the pointer-sized argument, as is usual
    // on Win32: an id made from 101 gives 101 here.
    const auto number = static_cast<int32_t>(reinterpret_cast<uintptr_t>(id) & 0xFFFF);
    const void* data = pLoadResource(module, number, type, &size);
    if (data == nullptr) return false;
    const STMemoryBytes bytes{data, size};
    // The nested call locks and resets a second time. The recursive mutex permits the first, and
    // Reset's nulling of the document pointer the second.
    return bLoadFromMemory(&bytes, 1, error);
}

bool CSvgPicture::bLoadFromLoader(IVMLoader* loader, LPCWSTR name, int32_t mode, CXError* error) {
    std::lock_guard<std::recursive_mutex> hold(rGetLock());
    m_pLoader = loader;
    const bool loaded = CPicture::bLoadFromLoader(loader, name, mode, error);
    // Set after the base class's load, because the loaders of this class that it may reach clear
    // or replace the folder. It is set whether or not the load succeeded.
    SetDirectoryFrom(name);
    return loaded;
}

IXmlNode* CSvgPicture::pFindRoot() {
    return pFindSvgElement(m_pDocument, "svg");
}

bool CSvgPicture::bHasText() {
    std::lock_guard<std::recursive_mutex> hold(rGetLock());
    // Asked at every draw: the whole document is searched once per load.
    if (m_nHasText < 0) {
        Held<IXmlNode> text(pFindSvgElement(m_pDocument, "text"));
        m_nHasText = text != nullptr ? 1 : 0;
    }
    return m_nHasText == 1;
}

void CSvgPicture::GetDocumentSize(double* size) {
    if (size == nullptr) return;
    Held<IXmlNode> root(pFindRoot());
    const STSvgDocumentSize read = ReadSvgDocumentSize(root.get());
    // The sides are settled separately: a document read as 0 by 50 is reported as 100 by 50.
    size[0] = read.dWidth == 0.0 ? kDefaultSide : read.dWidth;
    size[1] = read.dHeight == 0.0 ? kDefaultSide : read.dHeight;
}

bool CSvgPicture::bGetViewBox(double* box) {
    Held<IXmlNode> root(pFindRoot());
    if (!root || box == nullptr) return false;
    const STSvgDocumentSize read = ReadSvgDocumentSize(root.get());
    for (int i = 0; i < 4; ++i)
        box[i] = read.adViewBox[i];
    return true;
}

double CSvgPicture::dGetSide(int which) {
    std::lock_guard<std::recursive_mutex> hold(rGetLock());
    Held<IXmlNode> root(pFindRoot());
    const STSvgDocumentSize read = ReadSvgDocumentSize(root.get());
    // The raw value is returned, so nGetWidth and nGetHeight can report 0 where GetDocumentSize
    // reports 100.
    return which == 0 ? read.dWidth : read.dHeight;
}

int32_t CSvgPicture::nGetWidth() {
    return nSvgDoubleToInt(dGetSide(0));
}

int32_t CSvgPicture::nGetHeight() {
    return nSvgDoubleToInt(dGetSide(1));
}

int32_t CSvgPicture::RenderAt(IDrawContext* context, double scaleX, double scaleY,
                              const CDblRect*) {
    if (context == nullptr) return 0;
    Held<IXmlNode> root(pFindRoot());
    if (!root) return 0;
    // The document, colours, picture and scale must be in place before Render, which uses them.
    // The scheme points at m_colours instead of copying it, so the picture has to outlive its use.
    m_renderer.SetDocument(m_pDocument, SvgColourScheme{m_bUseGlobalColours, &m_colours});
    m_renderer.SetPicture(this);
    m_renderer.SetDeviceScale(scaleX, scaleY);
    m_renderer.Render(context, root.get());
    return 1;
}

int32_t CSvgPicture::nGetRenderCacheMode(IDrawContext* context, CDrawParams*) {
    // Tested first, so that a Direct2D context is answered without searching the document for
    // text.
    if (context != nullptr && context->bIsDirect2D()) return kRenderDirect;
    return bHasText() ? kRenderDirect : kRenderPrivate;
}

CPicture* CSvgPicture::pToBitmapPicture(IDrawContext* context, const SIZE* size, int32_t mode,
                                        int32_t) {
    if (context == nullptr || size == nullptr) return nullptr;
    // Remembered so that the context can get its former surface back once the snapshot is taken.
    Held<IDrawSurface> previous(context->pGetSurface());
    CDrawServices services(pGetOwner());
    Held<IDrawSurface> surface(services.pCreateBitmapSurface(
        size, mode == 1 ? draw_bitmap_types::kDib24 : draw_bitmap_types::kGdiPlusArgb32, 0));
    if (!surface || !context->bAttachSurface(surface.get())) return nullptr;
    CDrawParams params;
    params.SetDisplayFlags(CDrawParams::kModeStretched);
    // The target rectangle covers the whole surface, and together with the stretched mode it makes
    // the document fill the requested size.
    const CDblRect whole{0, 0, static_cast<double>(size->cx), static_cast<double>(size->cy)};
    Draw(context, &params, &whole, nullptr, nullptr);
    CPicture* snapshot = surface->pSnapshotImage();
    if (previous) context->bAttachSurface(previous.get());
    return snapshot;
}

void CSvgPicture::SetColorSubstitution(uint32_t colour, const uint32_t* replacement) {
    if (replacement != nullptr)
        m_colours.Set(colour, *replacement);
    else
        m_colours.Remove(colour);
}

bool CSvgPicture::bResolveReference(const char* reference, std::u16string* path) {
    if (reference == nullptr || path == nullptr) return false;
    if (bStartsWithIgnoringCase(reference, "http://")) return m_downloads.bResolve(reference, path);
    if (bStartsWithIgnoringCase(reference, "file://")) reference += 7;
    // "/" stays the separator on this system; ".\" and "..\" steps resolve on it too.
    std::u16string wide = SvgUtf8ToWide(reference);
    // A bare relative name ("img/a.png") belongs to the document's folder too, not to the
    // process's current one.
    const LPCWSTR directory = m_directory.pGetText();
    // With the folder "/docs/", "img/a.png" counts as bare and becomes "./img/a.png". Names such
    // as "/a.png", "..\a.png" and "C:a.png" are passed on as written.
    const bool bare = !wide.empty() && wide[0] != u'.' && wide[0] != u'/' && wide[0] != u'\\' &&
                      !(wide.size() >= 2 && wide[1] == u':');
    if (bare && directory != nullptr && directory[0] != 0) wide.insert(0, u"./");
    WCHAR resolved[kPathBufferUnits] = {};
    if (!bResolveRelativePath(resolved, wide.c_str(), directory)) return false;
    std::u16string result(resolved);
    for (char16_t& unit : result)
        if (unit == u'\\') unit = u'/';
    // The limit applies to the resolved name in UTF-16 units: 260 pass and 261 fail. The caller's
    // string is assigned after this test, so a failure on this route leaves it unchanged.
    if (result.size() > static_cast<size_t>(kMaxPathCharacters)) return false;
    *path = std::move(result);
    return true;
}

bool bDecodeSvgDataUrl(const char* text, std::string* bytes) {
    if (text == nullptr || bytes == nullptr || !bStartsWithIgnoringCase(text, "data:"))
        return false;
    const char* comma = std::strchr(text, ',');
    if (comma == nullptr) return false;
    const size_t header = static_cast<size_t>(comma - text);
    const char* payload = comma + 1;
    // The decoders take a 32-bit length, so a longer payload is cut at INT32_MAX instead of
    // wrapping to a negative count.
    const auto length = static_cast<int32_t>(std::min<size_t>(std::strlen(payload), INT32_MAX));
    unsigned char* decoded = nullptr;
    int32_t count = 0;
    // 12 is the 5 characters of "data:" plus the 7 of ";base64", so looking back 7 from the comma
    // cannot run into the prefix. "data:;base64,QQ==" has a header of exactly 12 and decodes to
    // "A".
    if (header >= 12 && strncasecmp(comma - 7, ";base64", 7) == 0)
        DecodeBase64Alloc(payload, length, &decoded, &count);
    else
        DecodeUrlAlloc(payload, length, &decoded, &count);
    if (decoded == nullptr) return false;
    // Copied by count, not up to a terminator, so zero bytes inside an image survive. The
    // decoder's buffer is then released here on behalf of the caller.
    bytes->assign(reinterpret_cast<const char*>(decoded), static_cast<size_t>(count));
    std::free(decoded);
    return true;
}
