/*
 * Calls the host's VM objects through the interfaces they implement (services, object manager,
 * registry and message callback) and checks both their answers and the records they keep. Tests
 * set the answers on `vm`, which comes from the VmTest fixture, and read the recorded calls back
 * from it. ClearRecords empties the recorded service calls and registry events, while
 * ResetSettings takes registered answers, the service value and message texts back to their
 * defaults. The message callback is a plain function without an object argument, yet it answers
 * from `vm.Messages()`.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/vm/vm_host.h"
#include "vm_fixture.h"

namespace {

using qxhost::RegistryEvent;
using qxhost::ServiceCall;

// The count lives outside the proxy, in an int that the test owns and that must outlive it.
class CountedProxy final : public IComposanteProxy {
public:
    explicit CountedProxy(int* releases) : releases_(releases) {}
    int32_t nGetProtocol() override { return 1; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override { return 10; }
    void Release() override { ++*releases_; }

private:
    int* releases_;
};

using ServicesTest = VmTest;

TEST_F(ServicesTest, CallsAreRecordedWithTheirArguments) {
    IVMServices& services = vm.ServicesObject();
    // Used only as a non-null pointer: the record holds a flag for whether an error object was
    // passed, true in the second row below.
    CXError* someError = reinterpret_cast<CXError*>(&services);
    EXPECT_EQ(services.pQueryComposanteProxy(10, 4, u"GestionnaireXML", nullptr), nullptr);
    EXPECT_EQ(services.pQueryComposanteProxy(2, 5, u"ParseurFactory", someError), nullptr);
    EXPECT_EQ(services.pCreateComposanteObject(1, 78, 0, 1, u"FactoryPIC", 61, 0), nullptr);
    EXPECT_EQ(services.pQueryComposanteProxy(1, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(services.nGetServiceValue(1, 0), 0);

    // Each record starts with a number for the method called: 6, 9 or 10 here. The integer
    // arguments follow in call order with the name taken out, so (1, 78, 0, 1, name, 61, 0)
    // becomes {1, 78, 0, 1, 61, 0}. A null name is recorded as an empty one.
    const std::vector<ServiceCall> expected = {
        {6, {10, 4}, u"GestionnaireXML", false},
        {6, {2, 5}, u"ParseurFactory", true},
        {9, {1, 78, 0, 1, 61, 0}, u"FactoryPIC", false},
        {6, {1, 1}, u"", false},
        {10, {1, 0}, u"", false},
    };
    EXPECT_EQ(vm.ServiceCalls(), expected);
    vm.ClearRecords();
    EXPECT_TRUE(vm.ServiceCalls().empty());
}

TEST_F(ServicesTest, RegisteredComponentsAnswerByName) {
    int releases = 0;
    CountedProxy proxy(&releases);
    std::vector<std::pair<int32_t, int32_t>> asked;
    vm.ServicesObject().RegisterProxy(u"GestionnaireXML",
                                      [&](int32_t code, int32_t composante, CXError*) {
                                          asked.emplace_back(code, composante);
                                          return &proxy;
                                      });
    int object = 0;
    vm.ServicesObject().RegisterObject(u"PDFUtils", [&](const ServiceCall& call) -> void* {
        // numbers[1] is the second argument of the create call. A handler may return null to
        // decline.
        return call.numbers[1] == 37 ? &object : nullptr;
    });
    vm.ServicesObject().SetServiceValue(77);

    IVMServices& services = vm.ServicesObject();
    EXPECT_EQ(services.pQueryComposanteProxy(10, 4, u"GestionnaireXML", nullptr), &proxy);
    // Names are matched with their case. The single entry in `asked` below confirms that this call
    // did not reach the handler.
    EXPECT_EQ(services.pQueryComposanteProxy(10, 4, u"gestionnairexml", nullptr), nullptr);
    EXPECT_EQ(services.pCreateComposanteObject(2, 37, 1, 1, u"PDFUtils", 61, 0), &object);
    EXPECT_EQ(services.pCreateComposanteObject(1, 78, 0, 1, u"FactoryPIC", 61, 0), nullptr);
    EXPECT_EQ(services.nGetServiceValue(1, 0), 77);
    EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{10, 4}}));
    // Calls that got no answer are recorded too.
    EXPECT_EQ(vm.ServiceCalls().size(), 5u);

    vm.ResetSettings();
    EXPECT_EQ(services.pQueryComposanteProxy(10, 4, u"GestionnaireXML", nullptr), nullptr);
    EXPECT_EQ(services.nGetServiceValue(1, 0), 0);
    // Neither answering with the proxy nor dropping its registration releases it; it stays the
    // property of the test.
    EXPECT_EQ(releases, 0);
}

TEST_F(ServicesTest, ObjectManagerHandlesAreStableAndDistinct) {
    IVMObjectManager& manager = vm.Objects();
    int a = 0, b = 0;
    void* handleA = manager.pGetObjectHandle(&a);
    void* handleB = manager.pGetObjectHandle(&b);
    ASSERT_NE(handleA, nullptr);
    ASSERT_NE(handleB, nullptr);
    EXPECT_NE(handleA, handleB);
    EXPECT_NE(handleA, static_cast<void*>(&a));
    EXPECT_EQ(manager.pGetObjectHandle(&a), handleA);
    EXPECT_EQ(manager.pGetObjectHandle(nullptr), nullptr);
    // Four requests, two handles: the repeated one reuses its handle and null gets none.
    EXPECT_EQ(vm.Objects().HandleCount(), 2u);
    ASSERT_NE(vm.Objects().Find(handleA), nullptr);
    EXPECT_EQ(vm.Objects().Find(handleA)->moduleObject, &a);

    void* first = manager.pNewObject(1);
    void* second = manager.pNewObject(1);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(vm.Objects().NewObjectKinds(), (std::vector<int32_t>{1, 1}));
    // Find takes handles, so the address of a registered object finds nothing.
    EXPECT_EQ(vm.Objects().Find(&a), nullptr);
}

TEST_F(ServicesTest, RegistryRecordsLibraryStartAndEnd) {
    IVMComposanteRegistry& registry = vm.Registry();
    registry.OnLibraryStart(61);
    registry.OnLibraryEnd(61);
    EXPECT_EQ(vm.RegistryEvents(), (std::vector<RegistryEvent>{
                                       {RegistryEvent::kLibraryStart, 61},
                                       {RegistryEvent::kLibraryEnd, 61},
                                   }));
    vm.ClearRecords();
    EXPECT_TRUE(vm.RegistryEvents().empty());
}

TEST_F(ServicesTest, MessageCallbackAnswersFromTheTable) {
    qx::vm::VMMessageCallback callback = &qxhost::VMMessageCallbackEntry;
    char16_t buffer[8];
    EXPECT_EQ(callback(610001, buffer, 8), 0);  // nothing by default

    vm.Messages().Set(610001, u"Bad size");  // 8 characters
    vm.Messages().Set(610002, u"Ok");
    // The filler shows which units a call wrote.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(callback(610002, buffer, 8), 2);
    EXPECT_EQ(std::u16string(buffer), u"Ok");

    // A text that does not fit: as much as fits, no unit past `size`, and the full length.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(callback(610001, buffer, 4), 8);
    // With room for 4 units, "Bad " fills them all without a terminator, and the fifth is still
    // the filler.
    EXPECT_EQ(std::u16string(buffer, 5), u"Bad #");
    char16_t exact[9];
    EXPECT_EQ(callback(610001, exact, 8), 8);
    EXPECT_EQ(std::u16string(exact, 8), u"Bad size");
    // One unit more than the text is what it takes to get the terminator as well.
    EXPECT_EQ(callback(610001, exact, 9), 8);
    EXPECT_EQ(exact[8], u'\0');
    // A null buffer of size 0 just asks for the length.
    EXPECT_EQ(callback(610001, nullptr, 0), 8);

    // The first request is listed although no text was set for it then.
    EXPECT_EQ(vm.Messages().Requests(),
              (std::vector<int32_t>{610001, 610002, 610001, 610001, 610001, 610001}));
    vm.ResetSettings();
    EXPECT_EQ(callback(610002, buffer, 8), 0);
}

}  // namespace
