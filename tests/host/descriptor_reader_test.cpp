// The descriptor reader on the real module (loaded with dlopen) and on broken chains.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "host/vm/descriptor_reader.h"

namespace {

using qxhost::ComponentInfo;
using qxhost::ModuleDescriptors;
using qxhost::ReadDescriptors;

class LoadedModule {
public:
    LoadedModule() : handle_(dlopen(QX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedModule() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    qx::vm::InfoComposanteFn Info() const {
        return handle_ == nullptr
                   ? nullptr
                   : reinterpret_cast<qx::vm::InfoComposanteFn>(dlsym(handle_, "InfoComposante"));
    }
    std::string Error() const { return handle_ == nullptr ? dlerror() : ""; }

private:
    void* handle_;
};

TEST(DescriptorReader, ReadsTheModuleChain) {
    LoadedModule module;
    ASSERT_NE(module.Info(), nullptr) << module.Error();
    ModuleDescriptors descriptors;
    std::string error;
    ASSERT_TRUE(ReadDescriptors(module.Info(), &descriptors, &error)) << error;

    EXPECT_EQ(descriptors.formatVersion, 18);
    ASSERT_EQ(descriptors.components.size(), 2u);
    const ComponentInfo& c61 = descriptors.components[0];
    const ComponentInfo& c25 = descriptors.components[1];
    EXPECT_EQ(c61.number, 61);
    EXPECT_EQ(c25.number, 25);
    EXPECT_EQ(c61.label, u"QXZEP (61)");
    EXPECT_EQ(c61.functions.size(), 54u);
    EXPECT_EQ(c61.OverloadCount(), 422u);
    EXPECT_EQ(c61.constants.size(), 35u);
    EXPECT_EQ(c61.typeNames.size(), 10u);
    ASSERT_EQ(c61.types.size(), 9u);
    EXPECT_EQ(c25.functions.size(), 17u);
    EXPECT_EQ(c25.OverloadCount(), 29u);
    EXPECT_EQ(c25.constants.size(), 42u);
    EXPECT_TRUE(c25.typeNames.empty());
    EXPECT_TRUE(c25.types.empty());

    const qxhost::FunctionInfo* polygon = c61.FindFunction(21);
    ASSERT_NE(polygon, nullptr);
    EXPECT_TRUE(polygon->overloads[0].VariableArgs());
    EXPECT_EQ(polygon->overloads[0].ParameterCount(), 5);
    EXPECT_TRUE(c61.FindFunction(3)->overloads[0].Method());
    EXPECT_EQ(c61.FindFunction(53), nullptr);
    const qxhost::TypeInfo& image = c61.types[0];
    EXPECT_EQ(image.name, "+:061:0:ZEP:Image");
    ASSERT_EQ(image.creation.size(), 1u);
    EXPECT_TRUE(image.creation[0].Creation());
    EXPECT_EQ(image.methods.size(), 45u);
    EXPECT_EQ(image.properties.size(), 8u);

    std::ostringstream listing;
    qxhost::PrintDescriptors(descriptors, listing);
    const std::string text = listing.str();
    EXPECT_NE(text.find("Component 61 \"QXZEP (61)\""), std::string::npos);
    EXPECT_NE(text.find("Component 25 \"QXZEP (25)\""), std::string::npos);
    EXPECT_NE(text.find("10.5 (destination(Image), int32, int32, int32, int32) -> none"),
              std::string::npos);
    EXPECT_NE(text.find("21.0 (int32, int32, int32, int32, int32, ...) -> none"),
              std::string::npos);
    EXPECT_NE(text.find("92->61/18"), std::string::npos) << "method links name the function";
}

TEST(DescriptorReader, DescribesTypeWords) {
    ComponentInfo c;
    c.typeNames = {"+:061:0:ZEP:Image", "+:000:20:VM:Polygone",
                   "[:1:00000008:Tableau (IKLTableau) de Entier32"};
    struct Case {
        VMTypeWord word;
        const char* text;
    };
    for (Case k :
         {Case{0, "none"}, Case{8, "int32"}, Case{0x1006F, "Image"},
          Case{0x1007C, "destination(Image)"}, Case{0x20085, "Polygone"},
          Case{0x30070, "array<Entier32>"}, Case{0x800C, "real+0x8000"},
          Case{0x1039, "window+0x1000"}, Case{0x42, "EVMType 66"}, Case{0x9006F, "name 9?"}})
        EXPECT_EQ(qxhost::DescribeTypeWord(k.word, c), k.text) << std::hex << k.word;
}

// Fake module records behind a fake InfoComposante.
struct FakeModule {
    STComposanteDesc head{};
    STComposanteDesc second{};
    STFunctionDesc function{};
    const STTypeDesc* types[1] = {nullptr};

    FakeModule() {
        for (STComposanteDesc* d : {&head, &second})
            d->nSize = sizeof(STComposanteDesc);
        head.nComposante = 1;
        second.nComposante = 2;
        head.pNext = &second;
    }
};

FakeModule* gFake = nullptr;

intptr_t FakeInfo(int32_t code, int32_t) {
    const STComposanteDesc& d = gFake->head;
    switch (code) {
        case kInfoFormatVersion:
            return 18;
        case kInfoDescriptor:
            return reinterpret_cast<intptr_t>(gFake->head.nSize ? &d : nullptr);
        case kInfoFunctions:
            return reinterpret_cast<intptr_t>(d.pFunctions);
        case kInfoFunctionCount:
            return d.nFunctionCount;
        case kInfoTypes:
            return reinterpret_cast<intptr_t>(d.ppTypes);
        case kInfoTypeCount:
            return d.nTypeCount;
        default:
            return 0;
    }
}

TEST(DescriptorReader, RefusesBrokenChains) {
    struct Case {
        const char* what;
        std::function<void(FakeModule&)> breakIt;
    };
    const Case cases[] = {
        {"no descriptor", [](FakeModule& m) { m.head.nSize = 0; }},
        {"another record size", [](FakeModule& m) { m.second.nSize = 132; }},
        {"a loop", [](FakeModule& m) { m.second.pNext = &m.head; }},
        {"a negative count", [](FakeModule& m) { m.head.nFunctionCount = -1; }},
        {"a huge count", [](FakeModule& m) { m.second.nConstantCount = 1 << 30; }},
        {"a null table with entries", [](FakeModule& m) { m.head.nFunctionCount = 3; }},
        {"overloads missing",
         [](FakeModule& m) {
             m.function.nOverloadCount = 2;
             m.head.pFunctions = &m.function;
             m.head.nFunctionCount = 1;
         }},
        {"a null type",
         [](FakeModule& m) {
             m.head.ppTypes = m.types;
             m.head.nTypeCount = 1;
         }},
    };
    {
        FakeModule intact;
        gFake = &intact;
        ModuleDescriptors d;
        std::string error;
        EXPECT_TRUE(ReadDescriptors(&FakeInfo, &d, &error)) << error;
        EXPECT_EQ(d.components.size(), 2u);
    }
    for (const Case& c : cases) {
        FakeModule fake;
        c.breakIt(fake);
        gFake = &fake;
        ModuleDescriptors d;
        std::string error;
        EXPECT_FALSE(ReadDescriptors(&FakeInfo, &d, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    gFake = nullptr;
    std::string error;
    ModuleDescriptors d;
    EXPECT_FALSE(ReadDescriptors(nullptr, &d, &error));
}

}  // namespace
