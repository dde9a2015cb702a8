// CPdfPicture: a picture of the runtime's PDF component. The component's picture parses and
// renders the document; this one shows the selected page at 96 dpi through a raster picture
// of it, so drawing, locking and saving are those of any raster picture.
#pragma once

#include "image/pictures/picture_proxy.h"

class IPdfPicture;

class CPdfPicture : public CPictureProxy {
public:
    // Takes `document` with its reference (the component's new, empty picture).
    CPdfPicture(CImageLibrary* owner, IPdfPicture* document);

    bool bLoadFromFile(LPCWSTR name, int32_t mode, CXError* error) override;
    // The rest of the stream from where it stands.
    bool bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) override;
    bool bLoadFromMemory(const STMemoryBytes* bytes, int32_t flag, CXError* error) override;
    // Documents come from files, streams and memory only.
    bool bLoadFromContainer(IDataContainer*, LPCWSTR, LPCWSTR, CXError*) override { return false; }
    bool bLoadFromResource(HINSTANCE, LPCWSTR, LPCWSTR, CXError*) override { return false; }
    bool bLoadFromLoader(IVMLoader*, LPCWSTR, int32_t, CXError*) override { return false; }
    bool bLoadFromDataSource(IVMLoader*, CXDataSource*, CXError*) override { return false; }
    bool bSetPixels(const void*, int32_t, const SIZE*, int32_t, int32_t, CXError*) override {
        return false;
    }

    int32_t nGetPageCount() override;
    int32_t nGetCurrentPage() override;
    bool bSelectPage(int32_t page) override;
    LPCWSTR pGetFormatName() override;
    // The selected page rendered anew at `size` (the natural size without one).
    CPicture* pToBitmapPicture(IDrawContext* context, const SIZE* size, int32_t mode,
                               int32_t flags) override;

protected:
    ~CPdfPicture() override;

private:
    // After a load: the raster picture of the selected page; false leaves the proxy empty.
    bool bShowSelectedPage();
    bool bLoaded(bool loaded);

    IPdfPicture* m_pDocument;
};
