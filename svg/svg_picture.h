// CSvgPicture: the picture of an SVG document. The runtime's XML component parses the bytes;
// the picture keeps the document, finds its root "svg" element, reports its size and view
// box, and draws through CVectorPicture, which places the document and calls RenderAt.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/xpath.h"
#include "image/pictures/vector_picture.h"
#include "svg/svg_colour_substitution.h"
#include "svg/svg_renderer.h"
#include "svg/svg_url_cache.h"

class IXmlDocument;
class IXmlManagerProxy;
class IXmlNode;

class CSvgPicture final : public CVectorPicture {
public:
    explicit CSvgPicture(CImageLibrary* owner);

    bool bSaveToFile(LPCWSTR, const CImageDrawParams*, CXError*) override { return false; }
    bool bSaveToDataBlock(IDataContainer*, LPCWSTR, LPCWSTR, CXError*) override { return false; }
    bool bSaveToStream(CStreamHolder*, const CImageDrawParams*, CXError*) override { return false; }
    bool bLoadFromFile(LPCWSTR name, int32_t mode, CXError* error) override;
    bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) override;
    bool bLoadFromContainer(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                            CXError* error) override;
    // The document's size without the 100 default, truncated (clamped first).
    int32_t nGetWidth() override;
    int32_t nGetHeight() override;
    CPicture* pToBitmapPicture(IDrawContext* context, const SIZE* size, int32_t mode,
                               int32_t flags) override;
    int32_t nGetSaveKind(int32_t, int32_t) override { return 2; }
    // The flag turns the global colour substitution on or off for the document.
    bool bLoadFromMemory(const STMemoryBytes* bytes, int32_t useGlobalColours,
                         CXError* error) override;
    LPCWSTR pGetFormatName() override { return u"SVG"; }
    // Always with the global colour substitution.
    bool bLoadFromResource(HINSTANCE module, LPCWSTR id, LPCWSTR type, CXError* error) override;
    bool bLoadFromLoader(IVMLoader* loader, LPCWSTR name, int32_t mode, CXError* error) override;

    int32_t RenderAt(IDrawContext* context, double scaleX, double scaleY,
                     const CDblRect* clip) override;
    // Direct on Direct2D contexts and for documents with text, else a private rendering.
    int32_t nGetRenderCacheMode(IDrawContext* context, CDrawParams* params) override;
    // Sides of exactly 0 become 100.
    void GetDocumentSize(double* size) override;
    bool bGetViewBox(double* box) override;

    // True when the document holds a "text" element (searched once per load).
    bool bHasText();
    // Sets, or with a null replacement removes, one colour of the picture's own substitution.
    void SetColorSubstitution(uint32_t colour, const uint32_t* replacement);
    const CColorSubstitution& rGetColorSubstitution() const { return m_colours; }
    bool bUsesGlobalColours() const { return m_bUseGlobalColours; }
    IXmlDocument* pGetDocument() const { return m_pDocument; }
    IVMLoader* pGetLoader() const { return m_pLoader; }
    LPCWSTR pGetDocumentDirectory() const { return m_directory.pGetText(); }
    // The root "svg" element with a reference for the caller, or null.
    IXmlNode* pFindRoot();

    // A local file name for an "href" that is not a data URL: "http://" references are
    // downloaded once per document into temporary files (deleted at the next load); otherwise
    // "file://" is dropped and "." and ".." steps resolve against the document's directory.
    // False for a failed download and names longer than 260 characters.
    bool bResolveReference(const char* reference, std::u16string* path);

private:
    ~CSvgPicture() override;

    void Reset();
    // Parses through the XML component and validates the result.
    bool bParseMemory(const void* bytes, size_t count, CXError* error);
    bool bTakeDocument(IXmlDocument* document, CXError* error);
    void SetDirectoryFrom(LPCWSTR name);
    double dGetSide(int which);

    IXmlManagerProxy* m_pXml = nullptr;
    IXmlDocument* m_pDocument = nullptr;
    IVMLoader* m_pLoader = nullptr;
    CXPath m_directory;
    bool m_bUseGlobalColours = false;
    int32_t m_nHasText = -1;  // unknown until first asked
    CColorSubstitution m_colours;
    CSvgRenderer m_renderer;
    CSvgUrlCache m_downloads;
};

// "data:" URLs (any case): the bytes after the first comma, Base64 when ";base64" (any case)
// ends the header, else percent-decoded. False (nothing decoded) without the prefix or the
// comma.
bool bDecodeSvgDataUrl(const char* text, std::string* bytes);
