// Pictures loaded from data-source records: the file, held bytes, bytes taken on demand, an
// image handed over by the record's callback, a container block and a source object.
#include <gtest/gtest.h>

#include <string>

#include "draw/gdiplus_runtime.h"
#include "draw/vm_loader.h"
#include "foundation/data_source.h"
#include "foundation/mem_block.h"
#include "foundation/xblob.h"
#include "image/image_facade.h"
#include "image/pictures/gdiplus_frame_picture.h"
#include "image/pictures/picture_proxy.h"
#include "saving_test_support.h"
#include "tests/support/fake_data_container.h"

namespace {

// A 6 x 4 first page, read by the codec-backed picture.
const std::string kFile = std::string(QX_FIXTURES_DIR) + "/tiff/colour_pages.tif";

// Widens the path byte by byte, which is right for ASCII paths only. The static string stays
// alive, so its c_str() can be handed to records freely.
const std::u16string& FileName() {
    static const std::u16string name(kFile.begin(), kFile.end());
    return name;
}

CXBlob FileBytes() {
    const Bytes bytes = ReadAll(kFile);
    CXBlob blob;
    blob.nAllocate(static_cast<int32_t>(bytes.size()), bytes.data(),
                   static_cast<int32_t>(bytes.size()));
    return blob;
}

// Counts references without ever deleting itself, so a test can keep it on the stack and read from
// nRefs how many holders are left.
class CBytesObject final : public IXDataSourceObject {
public:
    int32_t AddRef() override { return ++nRefs; }
    int32_t Release() override { return --nRefs; }
    bool bFillData(CXBlob& out) override {
        out = FileBytes();
        return true;
    }
    int32_t nRefs = 0;
};

// Supplies the same fixture whatever name is asked for. The recorded names, not the loaded width,
// show that a load went through the loader.
class CFileLoader final : public IVMLoader {
public:
    bool bFetch(STLoaderRequest* request) override {
        names.emplace_back(request->pName);
        const Bytes bytes = ReadAll(kFile);
        return request->pOutput->Assign(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    std::vector<std::u16string> names;
};

// The callback is a plain function without captured state, so the test passes the image through
// this variable.
IImageFacade* gpHandedImage = nullptr;

IUnknown* HandImage(CXDataSource*) {
    if (gpHandedImage == nullptr) return nullptr;
    // The added reference belongs to the receiver; the test's picture keeps its own.
    gpHandedImage->AddRef();
    // The address passes unchanged under another type, so the receiver has to treat it as an
    // IImageFacade again.
    return reinterpret_cast<IUnknown*>(gpHandedImage);
}

// The callback returns nothing: it puts the bytes into the record that called it.
void FillFromFile(CXDataSource* source) {
    source->SetData(FileBytes());
}

// Gives -1 for a failed load, which keeps it apart from any real width, including 0.
int32_t nWidthLoaded(CXDataSource* source, IVMLoader* loader = nullptr) {
    PicturePtr picture(pNewLibraryPicture(nullptr));
    if (!picture->bLoadFromDataSource(loader, source, nullptr)) return -1;
    return picture->nGetWidth();
}

}  // namespace

TEST(PictureDataSource, EachKindOfRecordLoads) {
    {
        SCOPED_TRACE("a file name");
        CXDataSource source;
        source.SetFileName(FileName().c_str());
        EXPECT_EQ(nWidthLoaded(&source), 6);
        CFileLoader loader;
        // The same record loads again, now through the loader, which must be asked once and with
        // the name unchanged.
        EXPECT_EQ(nWidthLoaded(&source, &loader), 6);
        ASSERT_EQ(loader.names.size(), 1u);
        EXPECT_EQ(loader.names[0], FileName());
    }
    {
        SCOPED_TRACE("held bytes win over the name");
        CXDataSource source;
        // This file doesn't exist, so the load can succeed only from the held bytes.
        source.SetFileName(u"/nonexistent/picture.tif");
        source.SetData(FileBytes());
        EXPECT_EQ(nWidthLoaded(&source), 6);
    }
    {
        SCOPED_TRACE("bytes taken on demand");
        CXDataSource source;
        // Makes the record take its data from a callback. With this value and no callback the load
        // fails, as RecordsWithoutBytesFail checks.
        source.SetValue20(1);
        source.SetDataCallback(FillFromFile);
        EXPECT_EQ(nWidthLoaded(&source), 6);
    }
    {
        SCOPED_TRACE("an image handed over");
        PicturePtr loaded(pNewLibraryPicture(nullptr));
        const CXBlob bytes = FileBytes();
        const STMemoryBytes memory{bytes.pGetData(), size_t(bytes.nGetSize())};
        ASSERT_TRUE(loaded->bLoadFromMemory(&memory, 0, nullptr));
        // Borrowed from loaded, which must stay alive while the callback can still hand the image
        // out.
        gpHandedImage = loaded->pGetImageFacade();
        CXDataSource source;
        source.SetValue20(1);
        source.SetObjectCallback(HandImage);
        PicturePtr picture(pNewLibraryPicture(nullptr));
        EXPECT_TRUE(picture->bLoadFromDataSource(nullptr, &source, nullptr));
        // The same facade object, not a copy: the image is shared between both pictures.
        EXPECT_EQ(picture->pGetImageFacade(), gpHandedImage);
        // From here HandImage returns null, so the very same record has nothing to give and its
        // load fails.
        gpHandedImage = nullptr;
        EXPECT_FALSE(picture->bLoadFromDataSource(nullptr, &source, nullptr));
    }
    {
        SCOPED_TRACE("a container block");
        CFakeDataContainer container;
        const Bytes bytes = ReadAll(kFile);
        container.WriteBlock(u"images", u"page", bytes.data(), uint32_t(bytes.size()));
        CXDataSource source;
        source.SetContainer(&container);
        source.SetBlockName1(u"images");
        source.SetBlockName2(u"page");
        // Frame pictures read container blocks (as every page).
        ASSERT_TRUE(bStartGdiplusOnce());
        PicturePtr pages(new CGdiplusFramePicture(nullptr));
        // The frame picture comes from a bare new, so the reference that the PicturePtr holds is
        // added by hand.
        pages->AddRef();
        ASSERT_TRUE(pages->bLoadFromDataSource(nullptr, &source, nullptr));
        EXPECT_EQ(pages->nGetPageCount(), 3);
        source.SetBlockName2(u"other");
        EXPECT_FALSE(pages->bLoadFromDataSource(nullptr, &source, nullptr));
        // A part of a block goes through a loaded copy of the record, which reads no
        // container: nothing to load.
        source.SetBlockName2(u"page");
        source.SetRange(0, 100);
        EXPECT_FALSE(pages->bLoadFromDataSource(nullptr, &source, nullptr));
        // Two loads have failed since the good one, and the picture still holds its three pages.
        EXPECT_EQ(pages->nGetPageCount(), 3);
    }
    {
        SCOPED_TRACE("a source object");
        CBytesObject object;
        CXDataSource source;
        source.SetSource(&object);
        EXPECT_EQ(nWidthLoaded(&source), 6);
        // The record keeps its object: a copy did the loading.
        EXPECT_EQ(source.pGetSource(), &object);
        // One reference is left, the record's own. A count of 2 would mean that the copy used for
        // loading had leaked its reference.
        EXPECT_EQ(object.nRefs, 1);
        source.SetSource(nullptr);
    }
}

TEST(PictureDataSource, RecordsWithoutBytesFail) {
    CXDataSource empty;
    EXPECT_EQ(nWidthLoaded(&empty), -1);
    EXPECT_EQ(nWidthLoaded(nullptr), -1);
    CXDataSource missing;
    missing.SetFileName(u"/nonexistent/picture.tif");
    EXPECT_EQ(nWidthLoaded(&missing), -1);
    // Taking data that no callback gives.
    CXDataSource nothingTaken;
    nothingTaken.SetValue20(1);
    EXPECT_EQ(nWidthLoaded(&nothingTaken), -1);
}

TEST(PictureDataSource, TheProxyTriesItsDecodersOnTheRecord) {
    CXDataSource source;
    // The proxy is given no decoder: it has to find one for the record and then report all three
    // pages of the file, not just the first.
    source.SetFileName(FileName().c_str());
    PicturePtr proxy(pNewPictureProxy(nullptr));
    ASSERT_TRUE(proxy->bLoadFromDataSource(nullptr, &source, nullptr));
    EXPECT_EQ(proxy->nGetWidth(), 6);
    EXPECT_EQ(proxy->nGetPageCount(), 3);
}
