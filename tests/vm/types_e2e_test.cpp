// Couleur, Coin, Dégradé, Fond and Trait of the real module, created, read, written, copied,
// reset and released by the VM stand-in through the module's type descriptors.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "host/vm/cadre.h"
#include "host/vm/descriptor_reader.h"
#include "host/vm/language_types.h"
#include "host/vm/vm_host.h"
#include "module_types_fixture.h"
#include "vm/protocol/vm_types.h"

namespace {

using qxhost::ObjectRef;

// Creates the five types by name through the module's descriptors and reads or writes them by
// property id, as the VM does. The base fixture loads and starts the module and registers the
// types once, so the tests share one module and its pools. Word, Real and Object read a property
// and check its value type on the way. The tests go from single values to contained parts, owners,
// copies, handles and memory. The last one stops the module for good and has to stay at the end.
class TypesEndToEnd : public qx_test::ModuleTypesTest {
protected:
    static ObjectRef New(const std::string& name) {
        ObjectRef object = types().Create(name);
        EXPECT_TRUE(object) << name;
        return object;
    }
    static int32_t Word(IVMObject* object, uint32_t id) {
        auto result = types().Get(object, id);
        EXPECT_TRUE(result.has_value()) << std::hex << id;
        if (!result) return -1;
        EXPECT_TRUE(result->type == kVMInt32) << std::hex << id;
        return result->word;
    }
    static double Real(IVMObject* object, uint32_t id) {
        auto result = types().Get(object, id);
        EXPECT_TRUE(result.has_value()) << std::hex << id;
        if (!result) return -1.0;
        EXPECT_TRUE(result->type == kVMReal8) << std::hex << id;
        return result->real;
    }
    // An object property's value, with the VM's reference.
    static ObjectRef Object(IVMObject* object, uint32_t id) {
        auto result = types().Get(object, id);
        EXPECT_TRUE(result.has_value() && result->type == kVMObject) << std::hex << id;
        return ObjectRef(result ? result->object : nullptr);
    }

    qxhost::VirtualMachine& vm = qxhost::Vm();
};

TEST_F(TypesEndToEnd, EachTypeIsCreatedWithItsDefaults) {
    struct Case {
        const char* type;
        uint32_t property;
        std::variant<int32_t, double> value;
    };
    // The literal chooses the check: 0 is stored as an integer and read with Word, 0.0 as a double
    // and read with Real.
    const Case cases[] = {
        {"Couleur", 0x9B, 0}, {"Couleur", 0x97, 255}, {"Coin", 0xAF, 0.0},  {"Coin", 0xB0, 0.0},
        {"Trait", 0xAB, 1},   {"Trait", 0xAC, 0.0},   {"Dégradé", 0xB4, 0}, {"Dégradé", 0xB6, 0},
        {"Dégradé", 0xB8, 0}, {"Fond", 0xBB, 0},      {"Fond", 0xBC, 6},
    };
    for (const Case& c : cases) {
        ObjectRef object = New(c.type);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->nGetTypeId(), types().TypeId(c.type)) << c.type;
        if (std::holds_alternative<int32_t>(c.value)) {
            EXPECT_EQ(Word(object.Get(), c.property), std::get<int32_t>(c.value)) << c.type;
        } else {
            EXPECT_EQ(Real(object.Get(), c.property), std::get<double>(c.value)) << c.type;
        }
    }
}

TEST_F(TypesEndToEnd, EveryPlainPropertyReadsBackWhatWasWritten) {
    struct Case {
        const char* type;
        uint32_t property;
        std::variant<int32_t, double> written;
        uint32_t readProperty;  // 0: the same
        std::variant<int32_t, double> read;
    };
    // Writing 0x1FF to 0x94 keeps the low byte, 0xFF. Writing 0x22 to 0x95 lands in the second
    // byte of the colour word, 0x2200, and 0x33 to 0x96 in the third. For 0x336699 the channels
    // are 153, 102 and 51: the lightness is (153 + 51) / 2 = 102 = 0x66, and the saturation 102 /
    // 204 is half of 255, cut to 127 = 0x7F.
    const Case cases[] = {
        {"Couleur", 0x94, 0x1FF, 0, 0xFF},
        {"Couleur", 0x95, 0x22, 0x9B, 0x2200},
        {"Couleur", 0x96, 0x33, 0x9B, 0x330000},
        {"Couleur", 0x97, 128, 0, 128},
        {"Couleur", 0x9B, 0x336699, 0x98, 0x15},  // the hue of 0x336699
        {"Couleur", 0x9B, 0x336699, 0x99, 0x7F},
        {"Couleur", 0x9B, 0x336699, 0x9A, 0x66},
        {"Couleur", 0x9A, 0, 0x9B, 0},
        {"Coin", 0xAF, 2.5, 0, 2.5},
        {"Coin", 0xB0, -3.0, 0, -3.0},
        {"Trait", 0xAB, 3, 0, 3},
        {"Trait", 0xAC, 1.75, 0, 1.75},
        {"Dégradé", 0xB4, 45, 0, 45},
        {"Dégradé", 0xB6, 20, 0, 20},
        {"Dégradé", 0xB8, 80, 0, 80},
        {"Fond", 0xBB, 2, 0, 2},
        {"Fond", 0xBC, 5, 0, 5},
    };
    for (const Case& c : cases) {
        ObjectRef object = New(c.type);
        ASSERT_TRUE(object);
        if (std::holds_alternative<int32_t>(c.written)) {
            EXPECT_TRUE(types().SetWord(object.Get(), c.property, std::get<int32_t>(c.written)));
        } else {
            EXPECT_TRUE(types().SetReal(object.Get(), c.property, std::get<double>(c.written)));
        }
        // Some writes are checked through another property, to show how the packed word and its
        // components follow each other.
        const uint32_t read = c.readProperty != 0 ? c.readProperty : c.property;
        if (std::holds_alternative<int32_t>(c.read)) {
            EXPECT_EQ(Word(object.Get(), read), std::get<int32_t>(c.read))
                << c.type << " " << std::hex << c.property;
        } else {
            EXPECT_EQ(Real(object.Get(), read), std::get<double>(c.read))
                << c.type << " " << std::hex << c.property;
        }
    }
}

TEST_F(TypesEndToEnd, HslSettersRoundTripThroughThePackedBytes) {
    ObjectRef colour = New("Couleur");
    types().SetWord(colour.Get(), 0x9B, 0x0000FF);
    // Writes the lightness that pure red already has. Its exact value of 127.5 is kept as 127, and
    // at full saturation the red channel becomes 2 * 127 = 254 = 0xFE.
    types().SetWord(colour.Get(), 0x9A, 127);
    EXPECT_EQ(Word(colour.Get(), 0x9B), 0x0000FE) << "pure red does not survive unchanged";
    types().SetWord(colour.Get(), 0x9B, 0x336699);
    types().SetWord(colour.Get(), 0x98, 0x115);  // the hue is cut to its byte
    // The byte of 0x115 is 0x15, the hue the colour already had. Red and green still lose one
    // step, 0x99 to 0x98 and 0x66 to 0x65, because the components are kept as whole bytes.
    EXPECT_EQ(Word(colour.Get(), 0x9B), 0x336598);
    // Changes of the word and of hue, saturation or lightness leave the opacity alone.
    EXPECT_EQ(Word(colour.Get(), 0x97), 255);
    types().SetWord(colour.Get(), 0x9B, 0x336699);
    // Without saturation the three channels equal the lightness, here 0x66.
    types().SetWord(colour.Get(), 0x99, 0);
    EXPECT_EQ(Word(colour.Get(), 0x9B), 0x666666) << "a grey of the lightness byte";
}

TEST_F(TypesEndToEnd, ObjectPropertiesHandOutLiveColoursAndGradients) {
    struct Case {
        const char* type;
        uint32_t property;
        const char* contained;
    };
    const Case cases[] = {
        {"Trait", 0xAD, "Couleur"},   {"Dégradé", 0xB2, "Couleur"}, {"Dégradé", 0xB3, "Couleur"},
        {"Dégradé", 0xB5, "Couleur"}, {"Dégradé", 0xB7, "Couleur"}, {"Fond", 0xBA, "Couleur"},
        {"Fond", 0xBD, "Dégradé"},
    };
    for (const Case& c : cases) {
        ObjectRef object = New(c.type);
        ObjectRef part = Object(object.Get(), c.property);
        ASSERT_TRUE(part) << c.type;
        EXPECT_EQ(part->nGetTypeId(), types().TypeId(c.contained)) << c.type;
        // A change through the part shows through the container.
        const uint32_t partProperty = std::string(c.contained) == "Couleur" ? 0x94 : 0xB4;
        // 0x94 serves for a colour and 0xB4 for a gradient. 77 fits in a byte, so it reads back
        // uncut from either.
        types().SetWord(part.Get(), partProperty, 77);
        // Reading the property again must give the same object, which rules out a copy made for
        // the reader.
        ObjectRef again = Object(object.Get(), c.property);
        EXPECT_EQ(again.Get(), part.Get()) << c.type;
        EXPECT_EQ(Word(again.Get(), partProperty), 77) << c.type;
    }
}

TEST_F(TypesEndToEnd, EmbeddedColourOutlivesItsGradientsLastReference) {
    ObjectRef gradient = New("Dégradé");
    ObjectRef colour = Object(gradient.Get(), 0xB3);
    ObjectRef fond = New("Fond");
    ObjectRef inner = Object(fond.Get(), 0xBD);
    // Two levels down: the colour holds the gradient, which is itself embedded in the fond.
    ObjectRef innerColour = Object(inner.Get(), 0xB7);
    // The containers go first, leaving the two colours as the sole outside references. The writes
    // below would touch freed memory if those did not keep the containers alive.
    gradient.Reset();
    fond.Reset();
    inner.Reset();
    types().SetWord(colour.Get(), 0x97, 12);
    types().SetWord(innerColour.Get(), 0x94, 34);
    EXPECT_EQ(Word(colour.Get(), 0x97), 12);
    EXPECT_EQ(Word(innerColour.Get(), 0x94), 34);
}

TEST_F(TypesEndToEnd, BorderHearsItsSidesAndCorners) {
    qxhost::Cadre* cadre = qxhost::Cadre::Create();
    ObjectRef side = New("Trait");
    ObjectRef corner = New("Coin");
    cadre->SetSide(0, side.Get());
    cadre->SetCorner(3, corner.Get());
    // Both parts are still held by an ObjectRef here, yet the border counts 1: references taken
    // before a part is placed do not hold its owner.
    EXPECT_EQ(cadre->References(), 1);

    types().SetReal(corner.Get(), 0xAF, 4.0);
    types().SetReal(side.Get(), 0xAC, 2.0);
    types().SetWord(side.Get(), 0xAB, 2);
    // The width, the thickness and the style notify once apiece.
    EXPECT_EQ(cadre->Notifications(), 3);
    ObjectRef colour = Object(side.Get(), 0xAD);
    types().SetWord(colour.Get(), 0x96, 200);
    EXPECT_EQ(cadre->Notifications(), 4) << "the side's colour reaches the border";
    EXPECT_EQ(cadre->Side(0)->pGetCouleurInterface()->nGetBlue(nullptr, nullptr), 200);
    EXPECT_DOUBLE_EQ(cadre->Corner(3)->dGetWidth(nullptr, nullptr), 4.0);

    corner->AddRef();
    // This reference was taken after the corner was placed, so it does hold the border, until the
    // matching release below.
    EXPECT_EQ(cadre->References(), 2) << "a part held by the VM holds its border";
    corner->Release();
    EXPECT_EQ(cadre->References(), 1);
    cadre->Release();
}

TEST_F(TypesEndToEnd, CopyAndResetGoThroughTheDescriptors) {
    ObjectRef a = New("Fond");
    ObjectRef b = New("Fond");
    types().SetWord(a.Get(), 0xBB, 3);
    ObjectRef colourA = Object(a.Get(), 0xBA);
    types().SetWord(colourA.Get(), 0x9B, 0x0A0B0C);
    // The destination comes before the source, as in the Copy functions of the types.
    ASSERT_TRUE(types().Copy("Fond", b.Get(), a.Get()));
    EXPECT_EQ(Word(b.Get(), 0xBB), 3);
    ObjectRef colourB = Object(b.Get(), 0xBA);
    EXPECT_EQ(Word(colourB.Get(), 0x9B), 0x0A0B0C);
    ASSERT_TRUE(types().Reset("Fond", b.Get()));
    EXPECT_EQ(Word(b.Get(), 0xBB), 0);
    EXPECT_EQ(Word(b.Get(), 0xBC), 6);
    // colourB was taken before the reset and itself reads 0 now, so references handed out earlier
    // see the reset.
    EXPECT_EQ(Word(colourB.Get(), 0x9B), 0);

    ObjectRef c = New("Couleur");
    b->CopyFrom(0, 0, a.Get());  // IVMObject slot 24 does the same
    EXPECT_EQ(Word(b.Get(), 0xBB), 3);
    EXPECT_TRUE(types().Copy("Couleur", c.Get(), colourA.Get()));
    EXPECT_EQ(Word(c.Get(), 0x9B), 0x0A0B0C);
}

TEST_F(TypesEndToEnd, HandlesComeFromTheObjectManagerAndGoWithTheObject) {
    // The VM's manager is shared by the suite, so the test compares with the count found here and
    // does not assume 0.
    const size_t before = vm.Objects().HandleCount();
    ObjectRef colour = New("Couleur");
    EXPECT_EQ(colour->nHandleCall2(), 1);
    qxhost::VMObjectHandle* handle = vm.Objects().HandleOf(colour.Get());
    ASSERT_NE(handle, nullptr);
    // The call that caused the handle to be made was also passed on to it.
    EXPECT_EQ(handle->Calls2(), 1);
    colour.Reset();
    EXPECT_EQ(vm.Objects().HandleCount(), before);
}

TEST_F(TypesEndToEnd, PoolsReuseFreedBlocks) {
    for (const char* type : {"Couleur", "Coin", "Trait", "Dégradé", "Fond"}) {
        ObjectRef first = New(type);
        // Kept for comparison only. The object behind it is gone after the reset and must not be
        // used through this pointer.
        IVMObject* address = first.Get();
        first.Reset();
        ObjectRef second = New(type);
        // Nothing else of the type is created or freed in between, so the block just freed is the
        // next one handed out.
        EXPECT_EQ(second.Get(), address) << type << ": the freed block came back";
    }
}

// Last: the final stop closes the pools; objects released afterwards go to the heap.
TEST_F(TypesEndToEnd, ObjectsReleasedAfterTheFinalStopGoToTheHeap) {
    ObjectRef colour = New("Couleur");
    ObjectRef fond = New("Fond");
    // The gradient belongs to the fond and keeps it alive, so resetting fond below does not free
    // it yet.
    ObjectRef part = Object(fond.Get(), 0xBD);
    // The fixture started the module once, so these stops include the final one. TearDown calls
    // Stop again afterwards, so extra stops have to be tolerated.
    for (int i = 0; i < 4; ++i)
        vm.Stop();
    colour.Reset();
    fond.Reset();
    // The fond's memory is given back here, when its gradient lets go, with the pools already
    // closed.
    part.Reset();  // the sanitizer sees neither a leak nor a reuse
    // Creation still works after the final stop. The object is released at the end of the test,
    // before TearDown unloads the code that frees it.
    ObjectRef later = New("Trait");
    EXPECT_TRUE(later);
}

}  // namespace
