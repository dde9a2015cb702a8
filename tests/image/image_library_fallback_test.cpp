// The runtime's own image library ("MainIMG") as the decoder of last resort: asked for through
// the VM's services only once every codec has failed, kept once found, skipped by the runtime
// kinds that run without it, and given back at module stop.
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "foundation/vm_links.h"
#include "foundation/xerror.h"
#include "image/dib_image.h"
#include "image/image_facade.h"
#include "image/library/image_library.h"
#include "image/library/image_library_proxy.h"
#include "image/pictures/dib_pixels.h"
#include "library_test_support.h"
#include "platform/win32/files.h"

namespace {

// The other module's library: decodes anything as a 1 x 1 image, or throws.
class CRuntimeLibrary final : public CImageLibrary {
public:
    // Raised before the throw and fail switches are looked at, so it counts attempts and not
    // successes.
    int nLoads = 0;
    int nReleases = 0;
    bool bThrow = false;
    bool bFail = false;
    // Stays -1 until SetPalette is called, which tells a palette that was never passed on from a
    // flag of 0.
    int32_t nPaletteFlag = -1;
    int32_t nLastKind = 0;

    CImage* pLoadFromStream(CStreamHolder*, int32_t kind, CXError* error) override {
        ++nLoads;
        nLastKind = kind;
        if (bThrow) throw std::runtime_error("decoder failure");
        if (bFail) return nullptr;
        if (error != nullptr) error->SetError(gModuleDef, 610006);  // must not reach the caller
        // The image is created with this library as its owner, which is how a test can tell who
        // decoded it.
        return pNewBlankDibImage(this, 1, 1, 24, false);
    }
    bool SetPalette(int32_t flag, HPALETTE) override {
        nPaletteFlag = flag;
        return true;
    }
    // Counts down without deleting, because the object is a member of the fixture. The count
    // starts at 0, so it shows just the references handed out and not yet given back.
    int32_t Release() override {
        ++nReleases;
        return --nReferences;
    }
    int32_t AddRef() override { return ++nReferences; }
    int32_t nReferences = 0;
};

// Stands for the answer to a service query and leads to the library. It does not own that library,
// which has to outlive it.
class CRuntimeProxy final : public IImageLibraryProxy {
public:
    explicit CRuntimeProxy(CImageLibrary* library) : m_pLibrary(library) {}
    int nReleases = 0;

    int32_t nGetProtocol() override { return 2; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override { return 37; }
    void Release() override { ++nReleases; }
    CImageLibrary* pGetImageLibrary() override {
        // The reference is taken on behalf of the caller, who must release it; the proxy can then
        // be let go while the library stays in use.
        m_pLibrary->AddRef();
        return m_pLibrary;
    }

private:
    CImageLibrary* m_pLibrary;
};

// Records what was asked and answers with pAnswer; left null, that means the library was not
// found.
class CFakeServices final : public IVMServices {
public:
    IComposanteProxy* pAnswer = nullptr;
    int nQueries = 0;
    int32_t anLastQuery[2] = {0, 0};
    std::u16string lastName;

    IComposanteProxy* pQueryComposanteProxy(int32_t code, int32_t composante, LPCWSTR name,
                                            CXError*) override {
        ++nQueries;
        anLastQuery[0] = code;
        anLastQuery[1] = composante;
        // The name is copied so that it can be checked after the call, and null becomes an empty
        // string because a string cannot be assigned from a null pointer.
        lastName = name != nullptr ? name : u"";
        return pAnswer;
    }
    void* pCreateComposanteObject(int32_t, int32_t, int32_t, int32_t, LPCWSTR, int32_t,
                                  int32_t) override {
        return nullptr;
    }
    int32_t nGetServiceValue(int32_t, int32_t) override { return 0; }
};

// Swaps the process-wide services pointer and runtime kind for the length of a test. Both are put
// back in TearDown, as later tests would otherwise reach a destroyed m_services.
class ImageLibraryFallback : public testing::Test {
protected:
    void SetUp() override {
        m_savedServices = std::exchange(gpVMServices, &m_services);
        m_savedKind = gnVMRunTimeKind;
        // Kind 0 is one that may ask for the fallback, unlike 5 and 7.
        gnVMRunTimeKind = 0;
    }
    void TearDown() override {
        // Gives back a fallback the test left in place. It also runs where none was found or where
        // the test has already released it.
        m_library.ReleaseFallback();
        gpVMServices = m_savedServices;
        gnVMRunTimeKind = m_savedKind;
    }

    // Bytes no codec accepts, decoded through a named memory stream.
    IImageFacade* pLoadJunk(CXError* error) {
        return m_library.pLoadFromMemoryItf(u"junk.bin", m_junk.data(), uint32_t(m_junk.size()),
                                            error);
    }

    Bytes m_junk = Bytes(64, 0x5A);
    // Members are destroyed in reverse order, so m_library goes first, while the runtime library,
    // proxy and services it may refer to still exist. m_proxy takes the address of m_runtime,
    // which therefore comes before it.
    CRuntimeLibrary m_runtime;
    CRuntimeProxy m_proxy{&m_runtime};
    CFakeServices m_services;
    CImageLibrary m_library;

private:
    IVMServices* m_savedServices = nullptr;
    int32_t m_savedKind = 0;
};

TEST_F(ImageLibraryFallback, AskedOnceWhenEveryCodecFailsAndKept) {
    m_services.pAnswer = &m_proxy;
    // A decodable source never consults it.
    const Bytes bmp = EncodeBmp24(1, 1, {0x123456});
    IImageFacade* own =
        m_library.pLoadFromMemoryItf(u"a.bmp", bmp.data(), uint32_t(bmp.size()), nullptr);
    ASSERT_NE(own, nullptr);
    own->Release();
    EXPECT_EQ(m_services.nQueries, 0);

    // The first round has to ask for the library and the second uses the one kept, hence one query
    // but two loads below.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CXError error(kModuleNumber);
        IImageFacade* image = pLoadJunk(&error);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pGetImage()->pGetOwner(), &m_runtime);
        image->Release();
        // This module's report stays; the other library's own report does not leak in.
        EXPECT_EQ(error.nGetErrorNumber(), kErrorImageNotLoaded);
    }
    EXPECT_EQ(m_services.nQueries, 1);
    EXPECT_EQ(m_services.anLastQuery[0], 1);
    EXPECT_EQ(m_services.anLastQuery[1], 37);
    EXPECT_EQ(m_services.lastName, u"MainIMG");
    // The proxy is let go once the library has been obtained; from then on the library's own
    // reference keeps it.
    EXPECT_EQ(m_proxy.nReleases, 1);
    EXPECT_EQ(m_runtime.nLoads, 2);
    // The kind tells the runtime library where the bytes came from: 4 for this memory source, 1
    // for the file loaded in a later test.
    EXPECT_EQ(m_runtime.nLastKind, 4);
    EXPECT_EQ(m_library.pGetFallback(), &m_runtime);

    // Module stop gives the reference back.
    EXPECT_EQ(m_runtime.nReferences, 1);
    m_library.ReleaseFallback();
    EXPECT_EQ(m_runtime.nReferences, 0);
    EXPECT_EQ(m_library.pGetFallback(), nullptr);
}

TEST_F(ImageLibraryFallback, NotFoundIsAskedAgainAndFailsWithTheReport) {
    // A failed search is not remembered: the query count rises with each round, so a library that
    // turns up later can still be found.
    for (int round = 1; round <= 2; ++round) {
        CXError error(kModuleNumber);
        EXPECT_EQ(pLoadJunk(&error), nullptr);
        EXPECT_EQ(error.nGetErrorNumber(), kErrorImageNotLoaded);
        EXPECT_EQ(m_services.nQueries, round);
    }
    // Found at last: the manager's palette goes along.
    m_library.SetPalette(1, nullptr);
    m_services.pAnswer = &m_proxy;
    IImageFacade* image = pLoadJunk(nullptr);
    ASSERT_NE(image, nullptr);
    image->Release();
    EXPECT_EQ(m_runtime.nPaletteFlag, 1);
}

TEST_F(ImageLibraryFallback, AFileNeitherLibraryDecodesIsReportedWithItsPath) {
    m_services.pAnswer = &m_proxy;
    m_runtime.bFail = true;
    CScratchFolder folder;
    // The name promises a PNG but the bytes fit no codec, so the load goes through the extension
    // and the content tests before it reaches the fallback.
    const std::u16string path = WidePath(folder.Write("junk.png", m_junk));
    CXError error(kModuleNumber);
    EXPECT_EQ(m_library.pLoadFromFileItf(path.c_str(), &error), nullptr);
    EXPECT_EQ(m_runtime.nLoads, 1);
    EXPECT_EQ(m_runtime.nLastKind, 1);
    EXPECT_EQ(error.nGetErrorNumber(), kErrorImageNotLoaded);
    // The source name is added as the last message, behind the error itself, so the error number
    // stays that of the failed load.
    EXPECT_EQ(error.nGetMessageId(error.nGetMessageIdCount() - 1), kMsgImageSourceName);
    const STErrorParam* name = error.pGetParam(kErrorParamFileName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name->value.pText), path);
}

TEST_F(ImageLibraryFallback, RuntimeKindsWithoutItAndMissingServicesNeverAsk) {
    // An answer is ready, so a null image below comes from not asking and not from a failed
    // search.
    m_services.pAnswer = &m_proxy;
    for (int32_t kind : {5, 7}) {
        gnVMRunTimeKind = kind;
        EXPECT_EQ(pLoadJunk(nullptr), nullptr);
    }
    gnVMRunTimeKind = 0;
    // With no services at all, the load must fail in the ordinary way without using the pointer.
    // The zero counts below cover this case and both kinds.
    gpVMServices = nullptr;
    EXPECT_EQ(pLoadJunk(nullptr), nullptr);
    EXPECT_EQ(m_services.nQueries, 0);
    EXPECT_EQ(m_runtime.nLoads, 0);
}

TEST_F(ImageLibraryFallback, ItsExceptionsAreSwallowed) {
    m_services.pAnswer = &m_proxy;
    m_runtime.bThrow = true;
    CXError error(kModuleNumber);
    EXPECT_EQ(pLoadJunk(&error), nullptr);
    // The load was attempted, so the exception was raised and stopped inside the image library;
    // the caller sees the same null and error number as for an undecodable source.
    EXPECT_EQ(m_runtime.nLoads, 1);
    EXPECT_EQ(error.nGetErrorNumber(), kErrorImageNotLoaded);
}

TEST_F(ImageLibraryFallback, ThisModulesOwnLibraryIsNotItsOwnFallback) {
    // The proxy hands back the very library that is asking. Keeping it would send a failed load
    // round to the same library again, so it is turned down, but the proxy still has to be
    // released once.
    CRuntimeProxy selfProxy(&m_library);
    m_services.pAnswer = &selfProxy;
    EXPECT_EQ(pLoadJunk(nullptr), nullptr);
    EXPECT_EQ(m_library.pGetFallback(), nullptr);
    EXPECT_EQ(selfProxy.nReleases, 1);
}

}  // namespace
