// The image-library exports: counted initialisation, the two external libraries and the
// proxies handed out by code.
#include <gtest/gtest.h>

#include <vector>

#include "draw/draw_services_impl.h"
#include "foundation/vm_links.h"
#include "image/format_mask.h"
#include "image/library/external_image_libraries.h"
#include "image/library/external_image_library.h"
#include "module/image_library_exports.h"
#include "vm/protocol/vm_services.h"

namespace {

// Notes starts as the positive code and ends as its negative, so one vector shows both the order
// and the pairing of the calls: {61, -61} is one start followed by one end.
class RecordingRegistry final : public IVMComposanteRegistry {
public:
    void OnLibraryStart(int32_t composante) override { calls.push_back(composante); }
    void OnLibraryEnd(int32_t composante) override { calls.push_back(-composante); }
    std::vector<int32_t> calls;
};

class ImageLibraryExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The count is global. If an earlier test left it above 0, the next initialisation would
        // just count up and make no libraries.
        ASSERT_EQ(gnExternalInitCount, 0);
        m_pSavedRegistry = gpVMComposanteRegistry;
        gpVMComposanteRegistry = &registry;
    }
    void TearDown() override {
        // Terminates whatever the test left initialised, and does so before the saved registry
        // returns, so that the final end is reported to this test's registry.
        while (gnExternalInitCount > 0)
            ExternalTermLibrary();
        gpVMComposanteRegistry = m_pSavedRegistry;
    }

    RecordingRegistry registry;

private:
    IVMComposanteRegistry* m_pSavedRegistry = nullptr;
};

TEST_F(ImageLibraryExportsTest, CountedInitialisationKeepsTheLibrariesUntilTheLastTermination) {
    EXPECT_EQ(CheckVersion(), 27);
    EXPECT_EQ(pQueryProxy(1), nullptr) << "no library before the first initialisation";
    EXPECT_EQ(pQueryProxy(47), nullptr);

    ASSERT_EQ(bExternalInitLibrary(nullptr), 1);
    // Kept to compare with later: the globals must still hold these addresses after the second
    // initialisation and after the first termination.
    CExternalImageLibrary* const main = gpMainImageLibrary;
    CExternalImageLibrary* const aux = gpAuxImageLibrary;
    ASSERT_NE(main, nullptr);
    ASSERT_NE(aux, nullptr);
    EXPECT_NE(main, aux);
    ASSERT_EQ(bExternalInitLibrary(nullptr), 1);
    EXPECT_EQ(gpMainImageLibrary, main) << "a later call only counts";
    // Two initialisations, one start: the registry hears just of the call that made the libraries.
    EXPECT_EQ(registry.calls, std::vector<int32_t>{61});

    // The count goes from 2 to 1 and the libraries stay. The next call takes it to 0, clears both
    // globals and reports the end.
    ExternalTermLibrary();
    EXPECT_EQ(gpMainImageLibrary, main);
    EXPECT_EQ(CheckVersion(), 27);
    ExternalTermLibrary();
    EXPECT_EQ(gpMainImageLibrary, nullptr);
    EXPECT_EQ(gpAuxImageLibrary, nullptr);
    EXPECT_EQ(registry.calls, (std::vector<int32_t>{61, -61}));
}

// Fails at the moment the start is announced, which is after both libraries have been made, and so
// forces the path that has to undo them.
class ThrowingRegistry final : public IVMComposanteRegistry {
public:
    void OnLibraryStart(int32_t) override { throw 1; }
    void OnLibraryEnd(int32_t) override {}
};

TEST_F(ImageLibraryExportsTest, AStartThatThrowsLeavesNothingBehind) {
    // Both libraries are made before the registry hears of the start: both go again (the leak
    // checker of the sanitizer build sees any that stays).
    ThrowingRegistry throwing;
    gpVMComposanteRegistry = &throwing;
    // The exception must not leave the exported function: the caller sees 0, as for other
    // failures.
    EXPECT_EQ(bExternalInitLibrary(nullptr), 0);
    // Put back before the local registry goes out of scope, and in time for the start below to
    // succeed.
    gpVMComposanteRegistry = &registry;
    EXPECT_EQ(gnExternalInitCount, 0);
    EXPECT_EQ(gpMainImageLibrary, nullptr);
    EXPECT_EQ(gpAuxImageLibrary, nullptr);
    ASSERT_EQ(bExternalInitLibrary(nullptr), 1) << "a later start still works";
}

TEST_F(ImageLibraryExportsTest, UnmatchedTerminationDoesNothing) {
    ExternalTermLibrary();
    ExternalTermLibrary();
    EXPECT_EQ(gnExternalInitCount, 0);
    ASSERT_EQ(bExternalInitLibrary(nullptr), 1);
    // Had the two unmatched terminations been counted, this would be -1. The next call would then
    // bring the count to 0 and be taken for a first start.
    EXPECT_EQ(gnExternalInitCount, 1);
    CExternalImageLibrary* const main = gpMainImageLibrary;
    ASSERT_EQ(bExternalInitLibrary(nullptr), 1);
    EXPECT_EQ(gpMainImageLibrary, main) << "the second call must not make a new pair";
}

TEST_F(ImageLibraryExportsTest, ProxiesByCode) {
    ASSERT_EQ(bExternalInitLibrary(nullptr), 1);

    IComposanteProxy* first = pQueryProxy(1);
    IComposanteProxy* second = pQueryProxy(1);
    ASSERT_EQ(first, gpMainImageLibrary);
    EXPECT_EQ(second, first);
    // The library starts at 0 and each query adds a reference for its caller, so two queries of
    // the same object give 2.
    EXPECT_EQ(gpMainImageLibrary->nGetCount(), 2);
    EXPECT_EQ(first->nGetProtocol(), 2);
    EXPECT_EQ(first->nGetVersion(), 1);
    EXPECT_EQ(first->nGetComposante(), 61);
    first->Release();
    second->Release();
    EXPECT_EQ(gpMainImageLibrary->nGetCount(), 0) << "the object stays at count 0";

    // The manager counts on its external library. Other modules reach it through slot 7 of
    // the image-library proxy that code 1 hands out.
    auto* libraryProxy = static_cast<IImageLibraryProxy*>(pQueryProxy(1));
    ASSERT_NE(libraryProxy, nullptr);
    CImageLibrary* manager = libraryProxy->pGetImageLibrary();
    EXPECT_EQ(manager, &gpMainImageLibrary->rGetLibrary());
    // One reference from the proxy query and one from asking for the manager. The manager has no
    // count of its own and passes its references on to the library.
    EXPECT_EQ(gpMainImageLibrary->nGetCount(), 2);
    libraryProxy->Release();
    // The count goes from 2 to 1 with the proxy's release and back to 2 here. The two releases
    // below return it to 0.
    manager->AddRef();
    EXPECT_EQ(gpMainImageLibrary->nGetCount(), 2);
    manager->Release();
    manager->Release();
    EXPECT_EQ(gpMainImageLibrary->nGetCount(), 0);

    struct Case {
        int32_t code;
        int32_t which;
        CExternalImageLibrary* expected;
    };
    // For code 1, only 1 selects the auxiliary library; 0 and 2 both give the main one. Code 48
    // yields nothing through this entry point, although pQueryProxy answers it further down.
    for (const Case& c :
         {Case{1, 1, gpAuxImageLibrary}, Case{1, 0, gpMainImageLibrary},
          Case{1, 2, gpMainImageLibrary}, Case{48, 0, nullptr}, Case{2, 1, nullptr}}) {
        IComposanteProxy* proxy = pQueryProxyEx(c.code, c.which);
        EXPECT_EQ(proxy, c.expected) << c.code << " " << c.which;
        if (proxy != nullptr) proxy->Release();
    }

    // Drawing services: a new object each time, bound to the library's manager.
    IComposanteProxy* draw1 = pQueryProxy(47);
    IComposanteProxy* draw2 = pQueryProxy(47);
    ASSERT_NE(draw1, nullptr);
    EXPECT_NE(draw1, draw2);
    EXPECT_EQ(draw1->nGetProtocol(), 8);
    // The cast goes down through IDrawServices, the interface this proxy is handed out as. It
    // holds only for code 47, since static_cast checks nothing at run time.
    EXPECT_EQ(static_cast<CDrawServices*>(static_cast<IDrawServices*>(draw1))->pGetOwner(),
              &gpMainImageLibrary->rGetLibrary());
    IComposanteProxy* drawAux = pQueryProxyEx(47, 1);
    EXPECT_EQ(static_cast<CDrawServices*>(static_cast<IDrawServices*>(drawAux))->pGetOwner(),
              &gpAuxImageLibrary->rGetLibrary());
    for (IComposanteProxy* p : {draw1, draw2, drawAux})
        p->Release();

    IComposanteProxy* services = pQueryProxy(48);
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->nGetProtocol(), 1);
    EXPECT_EQ(services->nGetComposante(), 61);
    services->Release();
    EXPECT_EQ(pQueryProxy(5), nullptr);
}

TEST_F(ImageLibraryExportsTest, NewLibrariesHaveTiffAndSwfDisabled) {
    ASSERT_EQ(bExternalInitLibrary(nullptr), 1);
    for (CExternalImageLibrary* library : {gpMainImageLibrary, gpAuxImageLibrary}) {
        const CFormatMask& mask = library->rGetLibrary().rGetFormatMask();
        // The default is every bit set except the two of 0x20080, which leaves 0xFFFDFF7F.
        EXPECT_EQ(mask.nGet(), 0xFFFFFFFFu & ~0x20080u);
        EXPECT_EQ(library->rGetLibrary().nGetGdiplusCodecs(), 0);
    }
    // Changes the main library alone; the auxiliary one has its own mask and must keep TIFF
    // disabled.
    SetMainLibraryFormats(CFormatMask::kTiff, true);
    EXPECT_TRUE(gpMainImageLibrary->rGetLibrary().rGetFormatMask().bIsSet(CFormatMask::kTiff));
    EXPECT_FALSE(gpAuxImageLibrary->rGetLibrary().rGetFormatMask().bIsSet(CFormatMask::kTiff));
}

}  // namespace
