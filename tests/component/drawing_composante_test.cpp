// Drawing component instances, their registry and the module singletons, in process.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "component/composante_desc.h"
#include "component/drawing_composante.h"
#include "component/drawing_composante_registry.h"
#include "foundation/vm_links.h"
#include "host/vm/services.h"
#include "host/vm/vm_host.h"
#include "module/execution.h"
#include "module/module_link.h"
#include "module/module_load.h"
#include "module/module_singletons.h"
#include "platform/win32/kernel.h"
#include "vm/protocol/module_entry.h"

namespace {

// Gives an instance back through Release instead of delete, so the object itself decides when it
// goes. unique_ptr doesn't call its deleter for a null pointer, which leaves an empty Instance
// harmless.
struct ReleaseInstance {
    void operator()(CXComposante* instance) const { instance->Release(); }
};
using Instance = std::unique_ptr<CXComposante, ReleaseInstance>;

Instance NewInstance() {
    return Instance(NewDrawingComposante());
}

// The cast has no runtime check and fits only because NewInstance takes its objects from
// NewDrawingComposante. The pointer is borrowed, and the Instance keeps the ownership.
CDrawingComposante* Drawing(const Instance& instance) {
    return static_cast<CDrawingComposante*>(instance.get());
}

// A destination that counts what the instances do to it.
class FakeDestination final : public IZEPImage {
public:
    int32_t AddRef() override { return ++references; }
    // Only counts and never deletes, because the tests keep the destination on the stack and read
    // the count after the last release.
    int32_t Release() override { return --references; }
    void Invalidate(const void* rect, BOOL erase) override {
        ++invalidations;
        // Overwritten by each call, so it describes the latest one: true for a null rectangle
        // without erasing.
        invalidatedAll = rect == nullptr && erase == FALSE;
    }
    void EndDrawing(int32_t flag) override { endDrawingFlags.push_back(flag); }

    // Starting at 1 means that a destination held by one instance shows 2, and that 1 means no
    // instance holds it.
    int32_t references = 1;  // the creator's
    int32_t invalidations = 0;
    bool invalidatedAll = false;
    std::vector<int32_t> endDrawingFlags;
};

// A runtime component object: the module holds it and releases it through slot 6.
class FakeComposanteObject final : public IComposanteProxy {
public:
    int32_t nGetProtocol() override { return 1; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override { return 78; }
    // The object belongs to the test, so a release is only counted. That lets a test see a second
    // release that should not have happened.
    void Release() override { ++releases; }

    int32_t releases = 0;
};

class DrawingComposanteTest : public ::testing::Test {
protected:
    // The registry has to be empty first, because the tests check absolute counts and positions.
    // Dropping the singletons at the end makes the first request of a test reach the fake services
    // and not a pointer kept from before.
    void SetUp() override {
        ModuleLoad();  // gcsModule; the library's initialisers run only in the shared module
        ASSERT_EQ(nGetDrawingComposanteCount(), 0);
        m_pSavedServices = gpVMServices;
        gpVMServices = &services;
        ReleaseModuleSingletons();
    }
    void TearDown() override {
        ReleaseModuleSingletons();
        // The fake services are a member of the fixture and end with it, so the global pointer has
        // to be put back before that.
        gpVMServices = m_pSavedServices;
        EXPECT_EQ(nGetDrawingComposanteCount(), 0) << "an instance outlived its test";
    }

    // Counts only calls that match both the slot and the name, so other service traffic doesn't
    // disturb the expected numbers.
    int32_t CallsNamed(const std::u16string& name) const {
        int32_t n = 0;
        for (const qxhost::ServiceCall& call : services.Calls())
            n += call.slot == 9 && call.name == name ? 1 : 0;
        return n;
    }

    qxhost::Services services;

private:
    IVMServices* m_pSavedServices = nullptr;
};

TEST_F(DrawingComposanteTest, DescriptorFactoryMakesADrawingInstance) {
    EXPECT_EQ(gComposante61Desc.pfnNewInstance, &NewDrawingComposante);
    EXPECT_EQ(gComposante25Desc.pfnNewInstance, nullptr) << "its instance class comes later";

    // Creates the instance through the descriptor's function pointer and not through NewInstance,
    // so the test covers the route by which the descriptor hands out instances. The checks after
    // it fix the state of a new instance: no target, the default drawing mode and no error.
    Instance instance(gComposante61Desc.pfnNewInstance());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->nGetProtocol(), 8);
    EXPECT_EQ(instance->nGetVersion(), 2);
    EXPECT_EQ(instance->nGetComposante(), 61);
    EXPECT_EQ(Drawing(instance)->pGetTarget(), nullptr);
    const CDrawModeState& mode = Drawing(instance)->rGetDrawMode();
    EXPECT_EQ(mode.nRasterOperation, 13);
    EXPECT_EQ(mode.nSmoothLines, 0);
    EXPECT_EQ(mode.nSmoothText, 0);
    EXPECT_FALSE(instance->pGetError()->bIsError());
}

TEST_F(DrawingComposanteTest, RegistryKeepsCreationOrderAndClosesGaps) {
    // The declarations are initialised from left to right, so a, b and c enter the registry in
    // that order and the positions below can be relied on.
    Instance a = NewInstance(), b = NewInstance(), c = NewInstance();
    ASSERT_EQ(nGetDrawingComposanteCount(), 3);
    EXPECT_EQ(pGetDrawingComposanteAt(0), Drawing(a));
    EXPECT_EQ(pGetDrawingComposanteAt(1), Drawing(b));
    EXPECT_EQ(pGetDrawingComposanteAt(2), Drawing(c));
    // One past the last entry and a negative index both answer null, so a caller can walk the
    // registry until it gets null.
    EXPECT_EQ(pGetDrawingComposanteAt(3), nullptr);
    EXPECT_EQ(pGetDrawingComposanteAt(-1), nullptr);

    // Releasing the middle instance is the case that matters: c has to move from position 2 to 1
    // and the order must hold.
    b.reset();
    ASSERT_EQ(nGetDrawingComposanteCount(), 2);
    EXPECT_EQ(pGetDrawingComposanteAt(0), Drawing(a));
    EXPECT_EQ(pGetDrawingComposanteAt(1), Drawing(c));

    UnregisterDrawingComposante(nullptr);  // never registered: nothing removed
    EXPECT_EQ(nGetDrawingComposanteCount(), 2);

    a.reset();
    c.reset();
    EXPECT_EQ(nGetDrawingComposanteCount(), 0);
    EXPECT_FALSE(bDrawingComposanteRegistryHasStorage()) << "storage freed once empty";

    // The storage was freed at count zero, so registering again has to allocate it afresh and
    // start at position 0.
    Instance again = NewInstance();
    EXPECT_EQ(nGetDrawingComposanteCount(), 1);
    EXPECT_EQ(pGetDrawingComposanteAt(0), Drawing(again));
    EXPECT_TRUE(bDrawingComposanteRegistryHasStorage());
}

TEST_F(DrawingComposanteTest, InstanceMadeOnAnotherThreadRecordsItAndIsRegistered) {
    Instance made;
    DWORD maker = 0;
    // The join on the temporary thread ends before maker and made are read, so the two variables
    // need no lock.
    std::thread([&] {
        maker = GetCurrentThreadId();
        made = NewInstance();
    }).join();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->nGetOwnerThread(), maker);
    // This thread stays alive throughout, so the system can't have given its id to the maker.
    EXPECT_NE(maker, GetCurrentThreadId());
    EXPECT_EQ(pGetDrawingComposanteAt(0), Drawing(made));
    made.reset();  // destroyed on this thread
    EXPECT_EQ(nGetDrawingComposanteCount(), 0);
}

// Four threads make 400 instances each, 1600 in all, while adding and removing overlap. A lost or
// doubled entry would leave the final count different from zero.
TEST_F(DrawingComposanteTest, ConcurrentInstancesKeepTheRegistryWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                Instance a = NewInstance(), b = NewInstance();
                // Without this reset, b would go first, as locals are destroyed in reverse order.
                // Releasing a early removes an entry that has others behind it, which makes the
                // registry close gaps under contention.
                a.reset();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(nGetDrawingComposanteCount(), 0);
}

TEST_F(DrawingComposanteTest, TargetIsHeldAndReleasedWithTheInstance) {
    // Declared before the instance and so destroyed after it: the instance's release always meets
    // a living destination.
    FakeDestination destination;
    Instance instance = NewInstance();
    Drawing(instance)->SetTarget(&destination);
    EXPECT_EQ(destination.references, 2);
    // Setting the same target twice must leave the count at 2, since the instance gives back only
    // one reference when it ends.
    Drawing(instance)->SetTarget(&destination);
    EXPECT_EQ(destination.references, 2) << "the same destination again takes nothing more";
    instance.reset();
    EXPECT_EQ(destination.references, 1);
}

TEST_F(DrawingComposanteTest, DetachingADestinationClearsEveryInstanceOnIt) {
    FakeDestination shared, other;
    Instance a = NewInstance(), b = NewInstance(), c = NewInstance();
    Drawing(a)->SetTarget(&shared);
    Drawing(b)->SetTarget(&other);
    Drawing(c)->SetTarget(&shared);
    // One reference from the creator and one each from a and c.
    ASSERT_EQ(shared.references, 3);

    // A static call that names only the destination, so the instances drawing on it have to be
    // found without the caller's help. Instance b has another target and must keep it, along with
    // its reference.
    CDrawingComposante::DetachTargetEverywhere(&shared);
    EXPECT_EQ(shared.references, 1) << "one release per instance";
    EXPECT_EQ(Drawing(a)->pGetTarget(), nullptr);
    EXPECT_EQ(Drawing(c)->pGetTarget(), nullptr);
    EXPECT_EQ(Drawing(b)->pGetTarget(), &other);
    // Two instances were detached but the destination is invalidated once: ending the drawing
    // belongs to the destination and not to each instance.
    EXPECT_EQ(shared.invalidations, 1);
    EXPECT_TRUE(shared.invalidatedAll);
    EXPECT_EQ(shared.endDrawingFlags, std::vector<int32_t>{1});
    EXPECT_EQ(other.references, 2);

    CDrawingComposante::DetachTargetEverywhere(&shared);  // nobody draws on it any more
    EXPECT_EQ(shared.references, 1);
    EXPECT_EQ(shared.invalidations, 2) << "its drawing is ended all the same";
    CDrawingComposante::DetachTargetEverywhere(nullptr);
}

TEST_F(DrawingComposanteTest, FactoryPICIsAskedOnceAndReleasedAtTheFinalStop) {
    FakeComposanteObject factory;
    services.RegisterObject(u"FactoryPIC", [&](const qxhost::ServiceCall&) -> void* {
        // The answer travels as void*, which loses the type, so the object is first converted to
        // the interface the module works with.
        return static_cast<IComposanteProxy*>(&factory);
    });
    EXPECT_EQ(pGetFactoryPIC(), &factory);
    EXPECT_EQ(pGetFactoryPIC(), &factory);
    ASSERT_EQ(CallsNamed(u"FactoryPIC"), 1);
    // Reads the first recorded call, which works because the request for the factory is the first
    // service call of this test. The full list of numbers is compared, so an added or reordered
    // argument fails.
    const qxhost::ServiceCall call = services.Calls().front();
    EXPECT_EQ(call.numbers, (std::vector<int32_t>{1, 78, 0, 1, 61, 0}));

    ReleaseModuleSingletons();
    EXPECT_EQ(factory.releases, 1);
    ReleaseModuleSingletons();
    EXPECT_EQ(factory.releases, 1) << "the pointer was cleared";

    // After a release the next request has to go to the services again, which the count of 2
    // confirms; a stale pointer would have left it at 1.
    EXPECT_EQ(pGetFactoryPIC(), &factory) << "made again after a stop";
    EXPECT_EQ(CallsNamed(u"FactoryPIC"), 2);
}

TEST_F(DrawingComposanteTest, PDFUtilsIsHeldLikewise) {
    FakeComposanteObject pdf;
    services.RegisterObject(u"PDFUtils", [&](const qxhost::ServiceCall&) -> void* {
        return static_cast<IComposanteProxy*>(&pdf);
    });
    EXPECT_EQ(pGetPDFUtils(), &pdf);
    EXPECT_EQ(pGetPDFUtils(), &pdf);
    ASSERT_EQ(CallsNamed(u"PDFUtils"), 1);
    // The same path as for the factory but with its own request numbers, so the two requests can't
    // be swapped unnoticed.
    EXPECT_EQ(services.Calls().front().numbers, (std::vector<int32_t>{2, 37, 1, 1, 61, 0}));
    ReleaseModuleSingletons();
    EXPECT_EQ(pdf.releases, 1);
}

TEST_F(DrawingComposanteTest, NullAnswersAreAskedAgainAndNoServicesAsksNothing) {
    // No object is registered, so the services answer null. A null is not kept as a result: two
    // requests make two calls, and an object that becomes available later can still be found.
    EXPECT_EQ(pGetFactoryPIC(), nullptr);
    EXPECT_EQ(pGetFactoryPIC(), nullptr);
    EXPECT_EQ(CallsNamed(u"FactoryPIC"), 2);
    EXPECT_EQ(pGetPDFUtils(), nullptr);
    EXPECT_EQ(CallsNamed(u"PDFUtils"), 1);
    ReleaseModuleSingletons();  // nothing held: nothing to release

    // With no services the getter has to return null before any call, so the count stays at 2.
    // TearDown restores the global pointer.
    gpVMServices = nullptr;
    EXPECT_EQ(pGetFactoryPIC(), nullptr);
    EXPECT_EQ(CallsNamed(u"FactoryPIC"), 2);
}

TEST_F(DrawingComposanteTest, OnlyTheFinalStopReleasesTheSingletons) {
    FakeComposanteObject factory, pdf;
    services.RegisterObject(u"FactoryPIC", [&](const qxhost::ServiceCall&) -> void* {
        return static_cast<IComposanteProxy*>(&factory);
    });
    services.RegisterObject(u"PDFUtils", [&](const qxhost::ServiceCall&) -> void* {
        return static_cast<IComposanteProxy*>(&pdf);
    });
    using namespace qx::vm;
    STModuleStartBlock block{16, qxhost::VirtualMachine::VMModuleHandle(), 1, 1, &services};
    ASSERT_NE(block.hVMModule, nullptr);
    ASSERT_EQ(nExecution(kExecStart, reinterpret_cast<intptr_t>(&block)), 1);
    // Starting twice with the same block opens two starts, and each needs its own stop.
    ASSERT_EQ(nExecution(kExecStart, reinterpret_cast<intptr_t>(&block)), 1);
    ASSERT_EQ(gpVMServices, &services);
    // Both objects are fetched before the first stop, so the module holds them when the stops
    // begin and the release counts have something to show.
    ASSERT_EQ(pGetFactoryPIC(), &factory);
    ASSERT_EQ(pGetPDFUtils(), &pdf);

    nExecution(kExecStop, 0);
    EXPECT_EQ(factory.releases, 0) << "a start is still open";
    // This stop closes the last open start. Only now are both objects released, once each, and the
    // module link is cleared.
    nExecution(kExecStop, 0);
    EXPECT_EQ(factory.releases, 1);
    EXPECT_EQ(pdf.releases, 1);
    EXPECT_EQ(gpModuleLink, nullptr);
}

}  // namespace
