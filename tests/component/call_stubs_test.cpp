// The call, method, variable-argument and redirect stubs, called through the real descriptor
// records the way the VM calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "component/composante_desc.h"
#include "component/descriptors/descriptor_tables.h"
#include "component/drawing_composante.h"
#include "component/functions/draw_attributes.h"
#include "component/functions/pixel_access_guard.h"
#include "component/image_type/zep_image_type.h"
#include "component/stubs/not_available.h"
#include "component/stubs/rotation_centre.h"
#include "component/stubs/stub_call.h"
#include "component/stubs/stub_shape.h"
#include "draw/bitmap_effects.h"
#include "host/vm/call_context.h"
#include "host/vm/vm_value_record.h"
#include "image/format_mask.h"
#include "image/library/external_image_libraries.h"
#include "image/library/image_library.h"
#include "module/image_library_exports.h"
#include "module/module_load.h"
#include "svg/svg_colour_substitution.h"
#include "vm/colour_packing.h"
#include "vm/couleur_type.h"
#include "vm/protocol/redirect_record.h"
#include "vm/protocol/vm_geometry.h"
#include "vm/vm_value.h"

namespace {

using qx::vm::desc::gFunctions25;
using qx::vm::desc::gFunctions61;
using qx::vm::stubs::ShapeOf61;
using qx::vm::stubs::STStubShape;

// Lets a unique_ptr give its reference back through Release instead of deleting the object itself.
struct ReleaseInstance {
    void operator()(CXComposante* instance) const { instance->Release(); }
};
using Instance = std::unique_ptr<CXComposante, ReleaseInstance>;

// A destination of a given size that counts what is done to it.
class FakeDestination final : public IZEPImage {
public:
    FakeDestination(int32_t w = 0, int32_t h = 0) : width(w), height(h) {}
    // Counting has no further effect: reaching 0 does not delete, so the fakes can live on the
    // stack or in the fixture while the code under test takes and drops references.
    int32_t AddRef() override { return ++references; }
    int32_t Release() override { return --references; }
    void Invalidate(const void*, BOOL) override { ++invalidations; }
    // Keeps the flag of each call in order, so a test can check both how often drawing was ended
    // and with which flag.
    void EndDrawing(int32_t flag) override { endDrawingFlags.push_back(flag); }
    int32_t nGetWidth() override { return width; }
    int32_t nGetHeight() override { return height; }

    int32_t width, height;
    // Starts at 1 for the test's own hold; a count back at 1 means that all references taken
    // meanwhile were returned.
    int32_t references = 1;
    int32_t invalidations = 0;
    std::vector<int32_t> endDrawingFlags;
};

// Searches by the function's number, since a position in the table is not its number: entry 30
// holds function 31. An unknown number throws, which fails the test rather than calling a wrong
// stub.
const STFunctionDesc& Function(const std::array<STFunctionDesc, 54>& table, int32_t number) {
    for (const STFunctionDesc& f : table)
        if (f.nNumber == number) return f;
    throw std::out_of_range("no such function");
}

const STFunctionDesc& Function25(int32_t number) {
    for (const STFunctionDesc& f : gFunctions25)
        if (f.nNumber == number) return f;
    throw std::out_of_range("no such function");
}

// Argument storage for one call, laid out as the VM lays it out.
class Arguments {
public:
    // The value is copied into a slot and the slot's address becomes the argument, so the stub
    // gets a pointer to the value. For texts, pointers and destinations that is a pointer to a
    // pointer.
    Arguments& Int(int32_t v) { return Add(&Keep<int32_t>(v)); }
    Arguments& Real(double v) { return Add(&Keep<double>(v)); }
    Arguments& Address(intptr_t v) { return Add(&Keep<intptr_t>(v)); }
    Arguments& Text(LPCWSTR v) { return Add(&Keep<LPCWSTR>(v)); }
    Arguments& Pointer(void* v) { return Add(&Keep<void*>(v)); }
    Arguments& Destination(IZEPImage* v) { return Add(&Keep<IZEPImage*>(v)); }
    // A colour travels as its object pointer. A null colour still takes up a position, with a null
    // pointer stored in its slot.
    Arguments& Couleur(CZEPCouleur* c) {
        return Add(&Keep<CZEPObject*>(c != nullptr ? c->pGetObjectPointer() : nullptr));
    }
    // Values and records are passed by their own address without a slot in between, so the caller
    // keeps them alive until the call is over.
    Arguments& Value(CVMValue& v) { return Add(v.pGetRecord()); }
    Arguments& Record(void* record) { return Add(record); }
    // Holds the place of an argument the stub is not meant to read, so that the arguments after it
    // keep their positions.
    Arguments& Unread() { return Add(&Keep<intptr_t>(0)); }
    // The array is valid until the next argument is added, as the vector may then move; the slots
    // it points to stay where they are.
    void** Get() { return pointers_.data(); }

    // Storage for every letter of a shape, zero or null (destinations: `destination`).
    static Arguments ForShape(const STStubShape& shape, IZEPImage* destination, CVMValue& value) {
        Arguments args;
        for (char letter : shape.Letters()) {
            switch (letter) {
                case 'i':
                case 'b':
                    args.Int(0);
                    break;
                case 'r':
                    args.Real(0.0);
                    break;
                // Texts are the exception to zero or null: they get a short real string.
                case 't':
                case 'n':
                case 'm':
                    args.Text(u"x");
                    break;
                case 'v':
                    args.Value(value);
                    break;
                // These letters get the address of a zeroed 64-byte block directly, not a pointer
                // stored in a slot.
                case 'p':
                case 'R':
                case 'f':
                    args.Record(args.Block());
                    break;
                case 'D':
                    args.Destination(destination);
                    break;
                default:  // objects, arrays, buffers, 14 and 66
                    args.Pointer(nullptr);
                    break;
            }
        }
        // Returning by move keeps the deque's elements in place, so the collected pointers stay
        // good. A copy would point into the storage of the object it was copied from.
        return args;
    }

private:
    template <class T>
    T& Keep(T v) {
        // A deque does not move its elements when it grows at the end. In a vector, a later
        // argument could invalidate the addresses already collected.
        auto& slot = storage_.emplace_back();
        // Raw bytes are copied, so T has to be trivially copyable and fit into the 64 bytes of a
        // slot.
        std::memcpy(slot.data(), &v, sizeof(T));
        return *reinterpret_cast<T*>(slot.data());
    }
    void* Block() { return storage_.emplace_back().data(); }
    Arguments& Add(void* p) {
        pointers_.push_back(p);
        return *this;
    }

    // Zeroed on creation and aligned to 16, so one kind of slot serves ints, doubles, pointers and
    // whole records.
    struct alignas(16) Slot {
        unsigned char bytes[64] = {};
        unsigned char* data() { return bytes; }
    };
    std::deque<Slot> storage_;
    std::vector<void*> pointers_;
};

class CallStubsTest : public ::testing::Test {
protected:
    // The handle is set before the context is attached, so the instance sees a complete context
    // from the start.
    void SetUp() override {
        ModuleLoad();
        instance.reset(NewDrawingComposante());
        ASSERT_NE(instance, nullptr);
        context.Call()->nCallHandle = 0x70000;
        instance->pSetCallContext(context.Call());
    }
    void TearDown() override {
        // The target is dropped and the context detached while both still exist, also when a test
        // stopped early with its drawing open.
        Drawing().SetTarget(nullptr);
        instance->pSetCallContext(nullptr);
    }

    CDrawingComposante& Drawing() { return *static_cast<CDrawingComposante*>(instance.get()); }

    // A new width x height Image being drawn on (the current destination); the caller
    // releases it after ending the drawing.
    CZEPImage* NewDrawnImage(int32_t width, int32_t height) {
        CZEPImage* image = CZEPImage::pCreate(nullptr);
        if (image == nullptr) return nullptr;
        // The size is only requested here, before function 8 begins the drawing on the image.
        image->SetRequestedWidth(width, &Error());
        image->SetRequestedHeight(height, &Error());
        Arguments begin;
        begin.Destination(image);
        Call(8, 0, begin);
        // Removes what function 8 answered, so that a test finds only the results of its own
        // calls.
        context.TakeResults();
        return image;
    }
    // The drawing is ended before the reference from pCreate is given back; in the other order
    // function 9 could be handed an image that is already gone.
    void EndAndRelease(CZEPImage* image) {
        Arguments end;
        end.Destination(image);
        Call(9, 1, end);
        image->pGetVMObject()->Release();
    }
    // Function 38 (x, y) on the current destination.
    int32_t PixelColour(int32_t x, int32_t y) {
        Arguments args;
        args.Int(x).Int(y);
        Call(38, 1, args);
        const auto results = context.TakeResults();
        // -2 stands for anything but exactly one result. No test expects it as a colour, so a
        // missing answer shows up as a mismatch.
        return results.size() == 1 ? results[0].word : -2;
    }
    CXError& Error() { return *instance->pGetError(); }

    // Calls overload `ordinal` of function `number` through its record; answers the stub's
    // answer.
    int32_t Call(int32_t number, int32_t ordinal, Arguments& args) {
        // `ordinal` is the zero-based position among the function's overloads and is not checked
        // here. The arguments must match that overload's shape, because the stub receives a bare
        // array without a length.
        const STOverloadDesc& overload = Function(gFunctions61, number).pOverloads[ordinal];
        return overload.stub.pfnCall(context.Call(), instance.get(), args.Get());
    }

    // Declared first: they outlive the instance that may hold them.
    FakeDestination current{4, 4}, other{4, 4};
    // Also declared ahead of the instance, which holds a pointer to this context until TearDown
    // detaches it.
    qxhost::CallContext context;
    Instance instance;
};

TEST(CallStubShapes, EveryOverloadHasTheStubOfItsKind) {
    // The functions whose overloads carry the method flag. The comparison works in both
    // directions: a missing flag fails, and so does one on any other function.
    const std::set<int32_t> methods = {3, 4, 5, 7};
    for (const STFunctionDesc& function : gFunctions61) {
        for (int32_t k = 0; k < function.nOverloadCount; ++k) {
            const STOverloadDesc& overload = function.pOverloads[k];
            SCOPED_TRACE(testing::Message()
                         << "function " << function.nNumber << " overload " << k);
            // nCount holds flag bits besides the count, so they are tested with masks, and the
            // variable-argument flag has to agree with the shape worked out separately by
            // ShapeOf61.
            EXPECT_TRUE(bHasStub(overload.stub));
            EXPECT_EQ((overload.nCount & kOverloadMethod) != 0,
                      methods.count(function.nNumber) == 1);
            const STStubShape shape = ShapeOf61(function.nNumber, k);
            EXPECT_EQ(shape.bVariable, (overload.nCount & kOverloadVariableArgs) != 0);
        }
    }
    // Overloads that repeat a form share the shape, and the first point argument of a
    // variable form follows its count.
    EXPECT_EQ(ShapeOf61(8, 0).Letters(), ShapeOf61(8, 2).Letters());
    // The letters are the count and the coordinates of two points; points beyond these are not
    // part of the fixed arguments.
    EXPECT_EQ(ShapeOf61(21, 0).Letters(), "iiiii");
    EXPECT_EQ(ShapeOf61(51, 4).Letters(), "Diiiii");
    EXPECT_EQ(ShapeOf61(3, 0).Letters(), "iiii") << "the Image is passed apart";
    // The h is the pixel address, which is passed at pointer size, ahead of three ints.
    EXPECT_EQ(ShapeOf61(42, 0).Letters(), "hiii");
    EXPECT_TRUE(ShapeOf61(25, 2).bX66First);
}

TEST_F(CallStubsTest, RedirectStubsNameTheTargetAndAskTheVmToCallIt) {
    // `number` is the function called in table 25; `index` is the zero-based entry it must name in
    // the target's table. Function 1 names entry 30, which is function 31 of component 61.
    struct Case {
        int32_t number;
        int32_t composante;
        int32_t index;
    };
    const Case cases[] = {{1, 61, 30},  {2, 61, 31}, {3, 61, 32},  {4, 61, 33},
                          {5, 61, 29},  {9, 61, 28}, {10, 61, 34}, {11, 61, 35},
                          {12, 61, 36}, {15, 37, 8}, {16, 37, 7},  {17, 37, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const STFunctionDesc& function = Function25(c.number);
        for (int32_t k = 0; k < function.nOverloadCount; ++k) {
            // The stub itself raises the level, so without this reset a second overload could pass
            // on what the first one left.
            Error().SetLevel(kErrorLevelNone);
            // The 7 is a marker that has to survive the call. The 0 and -1 match no expected
            // target, so a stub that fills in nothing is caught.
            STRedirect redirect{7, 0, -1};
            ASSERT_TRUE(bHasStub(function.pOverloads[k].stub));
            EXPECT_EQ(function.pOverloads[k].stub.pfnRedirect(&redirect, instance.get(), nullptr,
                                                              nullptr),
                      1);
            EXPECT_EQ(redirect.nVMWord, 7);
            EXPECT_EQ(redirect.nComposante, c.composante);
            EXPECT_EQ(redirect.nFunctionIndex, c.index);
            EXPECT_EQ(Error().nGetLevel(), kRedirectErrorLevel);
        }
    }
    // The index names the function in component 61's table.
    EXPECT_EQ(gFunctions61[30].nNumber, 31);
    EXPECT_EQ(gFunctions61[36].nNumber, 37);
}

TEST_F(CallStubsTest, PixelReadsWithoutAnyDestinationAnswerTheirDefault) {
    struct Case {
        int32_t number;
        int32_t expected;
    };
    // Overload 1 takes only x and y and so depends on a current destination, which this test does
    // not set. The two functions differ in their default: 0 for 38, -1 for 39.
    for (const Case c : {Case{38, 0}, Case{39, -1}}) {
        Arguments args;
        args.Int(3).Int(4);
        // The 0 is the stub's own answer; the pixel value arrives separately as a result in the
        // context.
        EXPECT_EQ(Call(c.number, 1, args), 0);
        const auto results = context.TakeResults();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].type, kVMInt32);
        EXPECT_EQ(results[0].word, c.expected);
        EXPECT_FALSE(Error().bIsError()) << "nothing to report: no destination";
    }
}

TEST_F(CallStubsTest, LineWithoutAnyDestinationDrawsAndReportsNothing) {
    // Overload 0 takes just the four coordinates, so the line would go to the current destination,
    // and none is set.
    Arguments args;
    args.Int(0).Int(0).Int(10).Int(10);
    EXPECT_EQ(Call(10, 0, args), 0);
    EXPECT_TRUE(context.Results().empty());
    EXPECT_FALSE(Error().bIsError());
}

// The pixel at (x, y) of a destination.
PackedColour PixelAt(IZEPImage* destination, int32_t x, int32_t y) {
    CPixelAccessGuard guard(destination, false);
    CBitmapEffects* effects = guard.pGetEffects();
    PackedColour colour;
    // Without effects there is nothing to read, and the caller gets a default-constructed colour.
    if (effects == nullptr) return colour;
    // The pixel is read whether or not the lock succeeded; remembering the outcome keeps Unlock
    // paired with a lock that was really taken.
    const bool locked = effects->pLock() != nullptr;
    const POINT point{x, y};
    effects->nGetPixel(&point, &colour);
    if (locked) effects->Unlock();
    return colour;
}

// Widths not given with a colour: 1 for a line, the current pen's for an arc. The current pen
// is 5 pixels wide; a probe 2 pixels beside the stroke is covered only by a 5-pixel one.
TEST_F(CallStubsTest, ShorterFormsSupplyTheirFunctionsWidth) {
    // Overloads 6 and 7 differ by a trailing width. `wide` tells whether the stroke must reach the
    // probe 2 pixels away from its centre.
    struct Case {
        const char* what;
        int32_t number, ordinal;
        std::vector<int32_t> ints;  // after the destination
        bool wide;
    };
    const Case cases[] = {
        {"line, width not given", 10, 6, {0, 15, 39, 15, 0xFF0000}, false},
        {"line, width 5", 10, 7, {0, 15, 39, 15, 0xFF0000, 5}, true},
        {"arc, width not given", 18, 6, {5, 5, 35, 25, 20, 0, 20, 30, 0xFF0000}, true},
        {"arc, width 1", 18, 7, {5, 5, 35, 25, 20, 0, 20, 30, 0xFF0000, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZEPImage* image = NewDrawnImage(40, 30);
        ASSERT_NE(image, nullptr);
        IZEPImage* destination = image;
        Arguments pen;
        pen.Destination(destination).Int(0xFF0000).Int(0).Int(5);  // blue, solid, 5 wide
        // The pen is set for the line cases too: if the line without a width took it over, its
        // probe would turn blue and the case would fail.
        Call(12, 9, pen);
        Arguments shape;
        shape.Destination(destination);
        for (int32_t v : c.ints)
            shape.Int(v);
        Call(c.number, c.ordinal, shape);
        EXPECT_FALSE(Error().bIsError());
        // On the stroke, then 2 pixels beside it (below the line, inside the arc's top).
        const int32_t x = c.number == 10 ? 10 : 20;
        const int32_t y = c.number == 10 ? 15 : 5;
        EXPECT_EQ(PixelAt(destination, x, y).nBlue, 255);
        // Two truth values are compared, so a stroke that is too wide fails just as one that is
        // too narrow does.
        EXPECT_EQ(PixelAt(destination, x, y + 2).nBlue == 255, c.wide);
        EndAndRelease(image);
    }
}

// Points given as arguments after their count are read through the call's context, with the
// colours after them. A wrong x names its argument (2i + 2); too many points name the count.
TEST_F(CallStubsTest, PointsGivenAsArgumentsAreReadFromTheCall) {
    // Value 0 is the count and value 2i + 1 is the x of point i, counted from 0. The message
    // counts arguments from 1, so the second x is value 3 here and "4" in the text.
    struct Case {
        const char* what;
        int32_t count;
        int32_t textAt;  // the value index that holds a text, 0 for none
        uint32_t errorNumber;
        const char16_t* insert;  // found in the error's message
        int32_t inside;          // the colour found inside the triangle
    };
    const Case cases[] = {
        {"a filled triangle", 3, 0, 0, nullptr, 0x00FF00},
        {"the most points arguments carry", 128, 0, 0, nullptr, 0x00FF00},
        {"the second x is not a number", 3, 3, 610008, u"4", 0xFFFFFF},
        {"the third x is not a number", 3, 5, 610008, u"6", 0xFFFFFF},
        {"more points than arguments carry", 129, 0, 610007, u"129", 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZEPImage* image = NewDrawnImage(40, 30);
        ASSERT_NE(image, nullptr);
        // A white ground lets a refused call show as white inside the triangle and a finished one
        // as green.
        Arguments white;
        white.Int(0).Int(0).Int(40).Int(30).Int(0xFFFFFF).Int(0xFFFFFF);
        Call(14, 2, white);  // rectangle, fill and line colours

        // Corners (25,2), (38,2) and (38,15). From k = 6 on the index alternates between 4 and 5,
        // which yields 38 and 15 again for every further point.
        const int32_t triangle[] = {25, 2, 38, 2, 38, 15};
        // One value for the count, two for each point and one for the fill: 8 values for 3 points,
        // 258 for 128.
        std::vector<qxhost::VMValue> values(2 + 2 * c.count);
        qxhost::SetInt32Value(values[0].Record(), c.count);
        // Points past the third repeat the third, so the fill covers the triangle once.
        for (int32_t k = 0; k < 2 * c.count; ++k)
            qxhost::SetInt32Value(values[1 + k].Record(), triangle[k < 6 ? k : 4 + k % 2]);
        // Written after the coordinates so that it replaces one of them. The text reads as a
        // number, yet has to be refused because of its type.
        if (c.textAt != 0) qxhost::SetTextValue(values[c.textAt].Record(), u"38");
        qxhost::SetInt32Value(values.back().Record(), 0x00FF00);  // the fill
        // The values must be in the context before the stub runs: the argument array holds only
        // the count and two points, so the third point and the fill can be had from here alone.
        context.BeginCall(context.Call()->nCallHandle, values);
        Arguments args;
        args.Int(c.count).Int(25).Int(2).Int(38).Int(2);
        // The stub answers 0 in the failing cases as well; a failure is visible only in the error
        // object.
        EXPECT_EQ(Call(21, 0, args), 0);

        EXPECT_EQ(Error().nGetErrorNumber(), c.errorNumber);
        if (c.insert != nullptr) {
            ASSERT_NE(Error().pGetMessage(), nullptr);
            const std::u16string message(reinterpret_cast<const char16_t*>(Error().pGetMessage()));
            EXPECT_NE(message.find(c.insert), std::u16string::npos) << "the message names it";
        }
        // The error is cleared once it has been checked, before the same instance is used again
        // for reading pixels.
        Error().SetLevel(kErrorLevelNone);
        // The slanted edge follows y = x - 23. At x = 35 it is at 12, so (35,5) lies inside; at x
        // = 27 it is at 4, so (27,12) lies outside.
        EXPECT_EQ(PixelColour(35, 5), c.inside);
        EXPECT_EQ(PixelColour(27, 12), 0xFFFFFF) << "outside the triangle";
        EndAndRelease(image);
    }
}

TEST_F(CallStubsTest, FramedRectangleOfFourCoordinatesHandsTheCountToTheVm) {
    // A handle different from the one in SetUp, so that finding it in the recorded calls shows it
    // was taken from this call's context.
    context.Call()->nCallHandle = 0x50003;
    Arguments args;
    args.Destination(&current).Int(0).Int(0).Int(4).Int(4).Pointer(nullptr);
    Call(49, 0, args);
    const auto& calls = context.Calls();
    ASSERT_EQ(calls.size(), 4u);
    // The order is part of the check: three calls on slot 132 that carry the handle, then one on
    // slot 67 that ends with the instance's error object.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(calls[k].slot, 132);
        EXPECT_EQ(calls[k].arguments[1], 0x50003);
    }
    EXPECT_EQ(calls[3].slot, 67);
    EXPECT_EQ(calls[3].arguments,
              (std::vector<intptr_t>{1, 676, 0, 3, reinterpret_cast<intptr_t>(&Error())}));
    EXPECT_EQ(current.invalidations, 0) << "nothing drawn";
}

TEST_F(CallStubsTest, RasterModeGoesToTheInstanceOrToTheDestination) {
    // Overload 0 without a current destination must drop the mode: the raster operation stays at
    // 13 instead of becoming 6.
    Arguments noTarget;
    noTarget.Int(6);
    Call(23, 0, noTarget);
    EXPECT_EQ(Drawing().rGetDrawMode().nRasterOperation, 13) << "no destination: nothing";

    CZEPImage* image = NewDrawnImage(8, 8);
    ASSERT_NE(image, nullptr);
    Arguments onCurrent;
    // The low byte is the raster operation and 0x100 is the flag for smooth lines, so 0x106 gives
    // operation 6 with smooth lines on and smooth text off.
    onCurrent.Int(0x106);  // smooth lines, R2_NOT (6)
    Call(23, 0, onCurrent);
    const CDrawModeState& mode = Drawing().rGetDrawMode();
    EXPECT_EQ(mode.nRasterOperation, 6);
    EXPECT_EQ(mode.nSmoothLines, 1);
    EXPECT_EQ(mode.nSmoothText, 0);

    Arguments onDestination;
    // The low byte is 0 here, which selects operation 13 (R2_COPYPEN) rather than an operation 0.
    onDestination.Destination(image).Int(0x200);  // smooth text, nothing else: copy pen
    Call(23, 1, onDestination);
    IDrawAttributes* attributes = pGetDrawAttributes(image);
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->nGetOption(), 1) << "the destination keeps its own state";
    EXPECT_EQ(attributes->pGetDrawingState()->nRasterOperation, 13);
    EXPECT_EQ(attributes->pGetDrawingState()->nSmoothText, 1);
    EXPECT_EQ(mode.nRasterOperation, 6) << "the instance's state is left alone";
    EXPECT_FALSE(Error().bIsError());
    EndAndRelease(image);
}

TEST_F(CallStubsTest, ImageFromPixelsReadsAPointerSizedAddress) {
    // Three by two pixels, B, G, R, A each, on the heap (far above 4 GB under the sanitizers).
    std::vector<uint32_t> pixels(6, 0xFF0000FF);
    Arguments args;
    // The address goes in as a pointer-sized integer, followed by 0, the width and the height. A
    // stub reading only 32 bits of it would lose the upper half.
    args.Address(reinterpret_cast<intptr_t>(pixels.data())).Int(0).Int(3).Int(2);
    Call(42, 0, args);
    ASSERT_EQ(context.Results().size(), 1u);
    IVMObject* object = context.Results()[0].object;
    ASSERT_NE(object, nullptr);
    auto* image = static_cast<CZEPImage*>(static_cast<CZEPObject*>(object->pGetObject()));
    EXPECT_EQ(image->nGetWidth(), 3);
    EXPECT_EQ(image->nGetHeight(), 2);
    EXPECT_FALSE(Error().bIsError());
}

TEST_F(CallStubsTest, BeginDrawingAnswersInEvmType14) {
    Arguments args;
    args.Destination(&current).Int(0);
    EXPECT_EQ(Call(8, 1, args), 0);
    const auto results = context.TakeResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].type, kVMAddress);
}

TEST_F(CallStubsTest, EndDrawingOnAnotherDestinationKeepsTheCurrentOne) {
    // Two different destinations are needed to tell whether function 9 acts on the one it is given
    // or on the current one.
    Drawing().SetTarget(&current);
    Arguments args;
    args.Destination(&other);
    Call(9, 1, args);
    EXPECT_EQ(Drawing().pGetTarget(), &current);
    EXPECT_EQ(other.endDrawingFlags, std::vector<int32_t>{1});
    EXPECT_TRUE(current.endDrawingFlags.empty());

    Arguments unread;
    unread.Unread();
    Call(9, 2, unread);  // the EVMType 66 form does nothing
    EXPECT_EQ(Drawing().pGetTarget(), &current);

    // The form without arguments ends the drawing on the current destination, clears the target
    // and gives up the reference that SetTarget took.
    Arguments none;
    Call(9, 0, none);
    EXPECT_EQ(Drawing().pGetTarget(), nullptr);
    EXPECT_EQ(current.endDrawingFlags, std::vector<int32_t>{1});
    EXPECT_EQ(current.references, 1) << "the instance's reference is given back";
}

TEST_F(CallStubsTest, SavesWithAnUnreadFirstArgumentAnswerFalse) {
    for (int32_t number : {25, 26, 27, 28}) {
        SCOPED_TRACE(number);
        const STFunctionDesc& function = Function(gFunctions61, number);
        for (int32_t k = 0; k < function.nOverloadCount; ++k) {
            const STStubShape shape = ShapeOf61(number, k);
            // Only the overloads whose first argument goes unread are called; the others would
            // need a real image to save.
            if (!shape.bX66First) continue;
            Arguments args;
            args.Unread().Text(u"never.bmp");
            // The longer form takes one more int after the file name. Leaving it out would let the
            // stub read past the end of the array.
            if (shape.nCount == 3) args.Int(1);
            Call(number, k, args);
            const auto results = context.TakeResults();
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0].type, kVMBoolean);
            EXPECT_EQ(results[0].word, 0);
            EXPECT_FALSE(Error().bIsError());
        }
    }
}

TEST(ColourPacking, IntegerAndCouleurFormsBecomeOnePackedColour) {
    CZEPCouleur half;
    // The colour is laid out as 0x00BBGGRR, so 0x0000FF is red, and the opacity is kept apart from
    // it.
    half.Set(nullptr, nullptr, 0x0000FF, 128);  // red at half opacity
    // `packed` tells whether there is a colour at all. The first case has neither an integer
    // colour nor an object, so the answer must be null and the component values are not looked at.
    struct Case {
        uint32_t colour;
        const CZEPCouleur* object;
        bool packed;
        uint8_t blue, green, red, alpha;
    };
    const Case cases[] = {
        {0xFBADC0DE, nullptr, false, 0, 0, 0, 0},
        {0x00332211, nullptr, true, 0x33, 0x22, 0x11, 255},
        {0xFF000000, nullptr, true, 0, 0, 0, 0},
        {0xFFFFFFFF, nullptr, true, 0xFF, 0xFF, 0xFF, 0},
        {0xFBADC0DE, &half, true, 0, 0, 0xFF, 128},
        {0x00332211, &half, true, 0, 0, 0xFF, 128},  // the object wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour);
        PackedColour out;
        const PackedColour* packed = pPackColour(&out, c.colour, c.object);
        ASSERT_EQ(packed != nullptr, c.packed);
        if (packed == nullptr) continue;
        // The answer is the caller's own storage, so it is good for just as long as `out` is.
        EXPECT_EQ(packed, &out);
        EXPECT_EQ(std::vector<int>({out.nBlue, out.nGreen, out.nRed, out.nAlpha}),
                  std::vector<int>({c.blue, c.green, c.red, c.alpha}));
        // The way back splits the colour again: blue 0x33, green 0x22 and red 0x11 give 0x332211,
        // with the alpha returned separately instead of in the top byte.
        uint32_t colour = 0;
        int32_t alpha = 0;
        UnpackColour(packed, &colour, &alpha);
        EXPECT_EQ(colour, static_cast<uint32_t>(c.blue) << 16 | c.green << 8 | c.red);
        EXPECT_EQ(alpha, c.alpha);
    }
    // 7 and 9 are markers that differ from anything the calls could plausibly write, so untouched
    // outputs can be recognised.
    uint32_t colour = 7;
    int32_t alpha = 9;
    UnpackColour(nullptr, &colour, &alpha);
    ReadCouleur(nullptr, &colour, &alpha);
    EXPECT_EQ(colour, 7u) << "nothing to read: outputs kept";
    EXPECT_EQ(alpha, 9);
    ReadCouleur(&half, &colour, &alpha);
    EXPECT_EQ(colour, 0x0000FFu);
    EXPECT_EQ(alpha, 128);
}

TEST(RotationCentre, IsTheMiddleOfThePixelGrid) {
    struct Case {
        int32_t width, height;
        double x, y;
    };
    for (const Case c :
         {Case{101, 51, 50.0, 25.0}, Case{100, 50, 49.5, 24.5}, Case{1, 1, 0.0, 0.0}}) {
        FakeDestination destination(c.width, c.height);
        const auto centre = qx::vm::stubs::RotationCentreOf(&destination);
        EXPECT_EQ(centre.x, c.x);
        EXPECT_EQ(centre.y, c.y);
    }
}

TEST_F(CallStubsTest, OptionZeroSwitchesTiffOnTheMainLibrary) {
    // The main library has to exist before its format mask can be fetched; ExternalTermLibrary at
    // the end is the counterpart of this call.
    ASSERT_EQ(bExternalInitLibrary(nullptr), 1);
    CFormatMask& mask = pGetMainImageLibrary()->rGetFormatMask();
    // Sets one option through function 52 and answers whether TIFF is switched on afterwards.
    auto option = [&](int32_t number, CVMValue& value) {
        Arguments args;
        args.Int(number).Value(value);
        Call(52, 0, args);
        return mask.bIsSet(CFormatMask::kTiff);
    };
    CVMValue on, off, text;
    on.SetInt32(1);
    off.SetInt32(0);
    text.SetHeapUnicode(u"1");
    EXPECT_FALSE(mask.bIsSet(CFormatMask::kTiff)) << "off from the start";
    // The order of these steps matters, as each one starts from the bit the last one left. The
    // text is tried while TIFF is on, so that switching it off can be seen.
    EXPECT_TRUE(option(0, on));
    EXPECT_TRUE(option(1, off)) << "another option changes nothing";
    EXPECT_FALSE(option(0, text)) << "a value that is not a number counts as 0";
    EXPECT_TRUE(option(0, on));
    EXPECT_FALSE(option(0, off));
    ExternalTermLibrary();
}

TEST_F(CallStubsTest, SvgColourSubstitutionMapsAndForgets) {
    // Red and blue exchange their places in 0x00BBGGRR, so a substitution that mixed up the byte
    // order would show in the results.
    CZEPCouleur red, blue;
    red.SetColour(nullptr, nullptr, 0x0000FF);
    blue.SetColour(nullptr, nullptr, 0xFF0000);
    Arguments map;
    map.Couleur(&red).Couleur(&blue);
    Call(54, 0, map);
    EXPECT_EQ(nSubstituteSvgColour(0x0000FF, true, nullptr), 0xFF0000u);
    EXPECT_EQ(nSubstituteSvgColour(0x0000FF, false, nullptr), 0x0000FFu) << "global colours off";
    EXPECT_EQ(nSubstituteSvgColour(0x00FF00, true, nullptr), 0x00FF00u);

    // Overload 1 takes only the source colour and removes its mapping; red then comes back as
    // itself even with substitution on.
    Arguments forget;
    forget.Couleur(&red);
    Call(54, 1, forget);
    EXPECT_EQ(nSubstituteSvgColour(0x0000FF, true, nullptr), 0x0000FFu);
    EXPECT_FALSE(Error().bIsError());
}

TEST_F(CallStubsTest, MethodStubHandsTheNewImageBackThroughThePropertyContext) {
    CZEPImage* image = CZEPImage::pCreate(nullptr);
    ASSERT_NE(image, nullptr);
    // A method stub gets its error object as an argument, so this test supplies its own instead of
    // reading the instance's.
    CXError error(61);
    Arguments args;
    args.Int(0).Int(0).Int(1).Int(1);
    const STOverloadDesc& overload = Function(gFunctions61, 3).pOverloads[0];
    ASSERT_NE(overload.nCount & kOverloadMethod, 0u);
    // The image is passed apart from the argument array, which holds just the four ints. The new
    // image does not come back as a return value but as a result in the context.
    overload.stub.pfnMethod(image->pGetObjectPointer(), args.Get(), context.Property(), &error);
    const auto& results = context.Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].type, kVMObject);
    // Gives back the source image, which pCreate handed to this test.
    image->pGetVMObject()->Release();
}

TEST_F(CallStubsTest, VariableArgumentFormsPassThePositionOfTheFirstPoint) {
    for (const int32_t number : {21, 51}) {
        for (int32_t ordinal = 0; ordinal < Function(gFunctions61, number).nOverloadCount;
             ++ordinal) {
            const STStubShape shape = ShapeOf61(number, ordinal);
            if (!shape.bVariable) continue;
            CVMValue value;
            Arguments args = Arguments::ForShape(shape, &other, value);
            // The reader is built directly on the arguments, without running a stub, so that its
            // position can be looked at between two reads.
            qx::vm::stubs::CStubCall call(Drawing(), context.Call(), args.Get(), shape);
            // Each read moves the position on, so the order must be that of the stubs:
            // destination, then count. Without a D in the shape nothing is consumed for the
            // destination.
            call.pDestinationOrCurrent();
            call.nInt();
            // Positions count from 1. With the count alone in front the first point is argument 2;
            // with a destination ahead of it, argument 3.
            EXPECT_EQ(call.nNextPosition(), shape.acLetters[0] == 'D' ? 3 : 2);
        }
    }
}

// Every call stub answers 0; every form whose body this build lacks reports it as a level-3
// error instead of succeeding silently.
TEST_F(CallStubsTest, EveryPendingBodyReportsThatItIsNotAvailable) {
    // Functions whose overloads must report that they are not available. A number has to leave
    // this set once its body exists, or the test fails.
    const std::set<int32_t> pending = {45};
    // Forms that call no body.
    auto callsNoBody = [](int32_t number, const STStubShape& shape) {
        return shape.bX66First || (number == 55 && shape.nCount == 0);
    };
    FakeDestination& destination = current;
    // With a target set, forms that take no destination get past the lookup and reach their body
    // instead of ending quietly.
    Drawing().SetTarget(&destination);
    for (const int32_t number : pending) {
        const STFunctionDesc& function = Function(gFunctions61, number);
        for (int32_t ordinal = 0; ordinal < function.nOverloadCount; ++ordinal) {
            SCOPED_TRACE(testing::Message() << "function " << number << " overload " << ordinal);
            const STStubShape shape = ShapeOf61(number, ordinal);
            if (shape.bVariable) continue;  // points given as arguments are drawn
            CVMValue value;
            Arguments args = Arguments::ForShape(shape, &destination, value);
            // Clears the report of the previous overload, so that each one has to raise its own.
            Error().SetLevel(kErrorLevelNone);
            EXPECT_EQ(Call(number, ordinal, args), 0);
            const auto results = context.TakeResults();
            // Results taken out of the context belong to the test, so objects among them are
            // released here.
            for (const auto& r : results)
                if (r.object != nullptr) r.object->Release();
            if (callsNoBody(number, shape)) {
                EXPECT_FALSE(Error().bIsError());
                continue;
            }
            EXPECT_EQ(Error().nGetLevel(), kErrorLevelSystem);
            // Exactly one message is expected; a second one would mean that the form went on after
            // reporting.
            ASSERT_EQ(Error().nGetMessageIdCount(), 1);
            EXPECT_EQ(Error().nGetMessageId(0), kMessageNotAvailable);
            EXPECT_NE(Error().pGetMessage(), nullptr);
        }
    }
}

}  // namespace
