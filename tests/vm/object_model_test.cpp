// The language-type object model in process: the shared IVMObject and IVMObjectEx slots, type
// ids, VM-side handles, owner-aware counting, the free-list pools and colour arguments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "component/drawing_composante.h"
#include "foundation/vm_links.h"
#include "host/vm/cadre.h"
#include "host/vm/language_types.h"
#include "host/vm/object_manager.h"
#include "vm/coin_type.h"
#include "vm/couleur_type.h"
#include "vm/protocol/vm_context.h"
#include "vm/type_pools.h"
#include "vm/vm_value.h"

namespace {

// Exercises the object model shared by the language types, with Couleur and Coin as samples,
// without loading the module. The fixture points the global type ids and the object manager at its
// own members, and the Create functions and type checks then work against those. The tests follow
// one object through its interfaces, its reference count, its VM handle and, for Coin, its owner.
// The last two groups check the free-list pool on its own and the reading of a colour argument
// through a scripted VM context.
constexpr int32_t kNotImplemented = static_cast<int32_t>(0x80000003);

// Registers test type ids for Couleur and Coin and restores the module's afterwards.
class ObjectModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedCouleur_ = gpCouleurTypeId;
        savedCoin_ = gpCoinTypeId;
        // The type ids and the manager are process-wide. TearDown has to put them back, since they
        // would otherwise point to members of a destroyed fixture.
        savedManager_ = gpVMObjectManager;
        SetCouleurTypeId(&couleurId);
        SetCoinTypeId(&coinId);
        gpVMObjectManager = &manager;
    }
    void TearDown() override {
        gpCouleurTypeId = savedCouleur_;
        gpCoinTypeId = savedCoin_;
        gpVMObjectManager = savedManager_;
    }

    static qxhost::ObjectRef NewCouleur() {
        return qxhost::ObjectRef(CreateCouleur(nullptr, nullptr, nullptr, nullptr));
    }

    qxhost::VMTypeObject base{"Base"};
    // Derives from base, which is declared first. That parent lets a type query for base succeed
    // on a Couleur.
    qxhost::VMTypeObject couleurId{"Couleur", &base};
    qxhost::VMTypeObject coinId{"Coin"};
    qxhost::VMTypeObject unrelated{"Other"};
    qxhost::ObjectManager manager;

private:
    IVMTypeObject* savedCouleur_ = nullptr;
    IVMTypeObject* savedCoin_ = nullptr;
    IVMObjectManager* savedManager_ = nullptr;
};

TEST_F(ObjectModelTest, SharedSlotsAnswerTheirConstants) {
    qxhost::ObjectRef colour = NewCouleur();
    ASSERT_TRUE(colour);
    IVMObject* object = colour.Get();
    EXPECT_EQ(object->bTrue(), 1);
    EXPECT_EQ(object->nGetKind(), 14);
    EXPECT_EQ(object->nNotImplemented20(), kNotImplemented);
    EXPECT_EQ(object->nNotImplemented29(), kNotImplemented);
    EXPECT_EQ(object->Reserved17(1, 2), 0);
    // Starts at 0 so that the 2 is seen to be written, and the call answers the pointer it was
    // given.
    int32_t two = 0;
    EXPECT_EQ(object->pGetTwo(&two), &two);
    EXPECT_EQ(two, 2);
    EXPECT_EQ(object->pSelf(), object);
    EXPECT_EQ(object->bIsSelf(object), 1);
    EXPECT_EQ(object->nGetTypeId(), &couleurId);

    CZEPCouleur* couleur = pCouleurOf(object);
    IVMObjectEx* ex = couleur->pGetVMObjectEx();
    EXPECT_EQ(ex->nGetKindEx(), 5);
    EXPECT_EQ(ex->nConstant41(), 41);
    EXPECT_EQ(ex->ExSlot7(), 0);
    EXPECT_EQ(ex->pGetDestination(), nullptr);
    EXPECT_EQ(ex->bIsSameObject(ex), 1);
    EXPECT_EQ(ex->bIsSameObject(nullptr), 0);
    EXPECT_EQ(object->pGetTypeInterface(), static_cast<IZEPCouleur*>(couleur));
    // The count is still 1 after all the getters above, so none of them left a reference behind.
    EXPECT_EQ(couleur->nGetRefCount(), 1) << "bIsSameObject gave back what it took";

    // The three interfaces sit at the head of the object, in order.
    const STLanguageObjectInterfaces faces = pLanguageObjectInterfaces(object->pGetObject());
    EXPECT_EQ(faces.pEx, ex);
    EXPECT_EQ(faces.pObject, object);
}

TEST_F(ObjectModelTest, CountingAnswersTheCountBeforeTheDecrement) {
    qxhost::ObjectRef colour = NewCouleur();
    IVMObject* object = colour.Get();
    // AddRef answers the count after its increment, unlike the releases below.
    EXPECT_EQ(object->AddRef(), 2);
    void* main = object->pGetMain();
    EXPECT_EQ(main, object->pGetObject());
    EXPECT_EQ(pCouleurOf(object)->pGetVMObjectEx()->pGetVMObjectAddRef(), object);
    // The getters above raised the count from 2 to 4. The three releases answer 4, 3 and 2, the
    // values before their decrements, and leave the 1 held by the ObjectRef. They share one count
    // although they go through different interfaces.
    EXPECT_EQ(object->Release(), 4);
    EXPECT_EQ(object->ReleaseAgain(), 3);
    EXPECT_EQ(pCouleurOf(object)->pGetOwn()->Release(), 2);
    EXPECT_EQ(pCouleurOf(object)->nGetRefCount(), 1);
}

TEST_F(ObjectModelTest, QueryTypeAndCastFollowTheTypeId) {
    qxhost::ObjectRef colour = NewCouleur();
    IVMObject* object = colour.Get();
    // A non-null start value shows that a failed query clears the pointer and does not just leave
    // it alone.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->bQueryType(&out, &couleurId, 0, 0), 1);
    EXPECT_EQ(out, object->pGetObject());
    EXPECT_EQ(object->bQueryType(&out, &base, 0, 0), 1) << "the id derives from its base";
    EXPECT_EQ(object->bQueryType(&out, &unrelated, 0, 0), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(object->pCastTo(&couleurId), object->pGetObject());
    EXPECT_EQ(object->pCastTo(&coinId), nullptr);
    EXPECT_EQ(object->pCastTo(&base), nullptr) << "a cast takes the exact id only";
}

TEST_F(ObjectModelTest, CopiesRefuseAnObjectOfAnotherType) {
    qxhost::ObjectRef colour = NewCouleur();
    // A value other than the default, so that a copy which went ahead, by either route below,
    // would be noticed.
    pCouleurOf(colour.Get())->pGetOwn()->SetRed(nullptr, nullptr, 5);
    qxhost::ObjectRef corner(CreateCoin(nullptr, nullptr, nullptr, nullptr));
    colour->CopyFrom(0, 0, corner.Get());
    CopyCouleur(colour.Get(), corner.Get());
    EXPECT_EQ(pCouleurOf(colour.Get())->nGetRed(nullptr, nullptr), 5);
    // The conversion checks the type and answers null for a corner, so its result must be tested
    // when the type is not certain.
    EXPECT_EQ(pCouleurOf(corner.Get()), nullptr);
}

TEST_F(ObjectModelTest, HandleIsMadeOnDemandUsedAndReleasedWithTheObject) {
    qxhost::ObjectRef colour = NewCouleur();
    IVMObject* object = colour.Get();
    // Starts at -1 to show that the call writes 0 itself when there is no handle.
    intptr_t described = -1;
    EXPECT_EQ(object->nDescribe(1, 2, &described), 0);
    EXPECT_EQ(described, 0) << "nothing to describe without a handle";
    // Asking for the handle does not make one; the first handle call below does.
    EXPECT_EQ(object->pGetVMHandle(), nullptr);

    EXPECT_EQ(object->nHandleCall2(), 1);
    qxhost::VMObjectHandle* handle = manager.HandleOf(object);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(object->pGetVMHandle(), handle);
    EXPECT_EQ(object->nHandleCall3(10, 20, 30), 3);
    // The second and third arguments reach the handle swapped: 10, 20, 30 arrives as 10, 30, 20.
    EXPECT_EQ(handle->LastCall3(), (std::vector<intptr_t>{10, 30, 20}));
    EXPECT_EQ(object->nDescribe(1, 2, &described), 0);
    EXPECT_EQ(described, static_cast<intptr_t>(sizeof(CZEPCouleur)));
    void* out = nullptr;
    EXPECT_EQ(object->bQueryType(&out, &couleurId, 0, 0), 1) << "the handle decides";
    EXPECT_EQ(manager.HandleCount(), 1u);

    colour.Reset();
    EXPECT_EQ(manager.HandleCount(), 0u) << "the object released its handle";
}

TEST_F(ObjectModelTest, NoObjectManagerNoHandle) {
    // Without a manager no handle can be made, and the handle calls answer 0.
    gpVMObjectManager = nullptr;
    qxhost::ObjectRef colour = NewCouleur();
    EXPECT_EQ(colour->nHandleCall2(), 0);
    EXPECT_EQ(colour->nHandleCall3(1, 2, 3), 0);
}

TEST_F(ObjectModelTest, CoinKeepsItsOwnerAliveWhileTheVMHoldsIt) {
    bool destroyed = false;
    qxhost::Cadre* cadre = qxhost::Cadre::Create();
    cadre->WatchDestruction(&destroyed);
    qxhost::ObjectRef corner(CreateCoin(nullptr, nullptr, nullptr, nullptr));
    // The border takes its own reference, so the ObjectRef can let go on the next line and the
    // corner lives on.
    cadre->SetCorner(0, corner.Get());
    corner.Reset();  // the border holds the only reference now

    // This pointer carries no reference. The corner's count is still 1, which is why the AddRef
    // below answers 2.
    IVMObject* held = cadre->Corner(0)->pGetVMObject();
    EXPECT_EQ(held->AddRef(), 2);
    EXPECT_EQ(cadre->References(), 2) << "the first external reference holds the owner";
    // The corner goes to 3 while the border stays at 2: the owner is held once, however many
    // outside references the corner has.
    held->AddRef();
    EXPECT_EQ(cadre->References(), 2);
    // The border falls from 2 to 1. The remaining reference is the one taken on behalf of the held
    // corner.
    cadre->Release();  // the VM drops the border; its corner is still held
    EXPECT_FALSE(destroyed);
    held->Release();
    EXPECT_FALSE(destroyed);
    held->Release();  // the last external reference lets the border go, and the corner with it
    EXPECT_TRUE(destroyed);
}

TEST_F(ObjectModelTest, CoinNotifiesItsOwnerOncePerChange) {
    qxhost::Cadre* cadre = qxhost::Cadre::Create();
    qxhost::ObjectRef corner(CreateCoin(nullptr, nullptr, nullptr, nullptr));
    cadre->SetCorner(2, corner.Get());
    IZEPCoin* coin = cadre->Corner(2);
    coin->SetWidth(nullptr, nullptr, 4.5);
    coin->SetHeight(nullptr, nullptr, 2.0);
    EXPECT_EQ(cadre->Notifications(), 2);
    EXPECT_DOUBLE_EQ(coin->dGetWidth(nullptr, nullptr), 4.5);
    // The ObjectRef's reference dates from before the corner was placed and does not hold the
    // border, so this release destroys it. The corner survives with its owner link cleared.
    cadre->Release();
    EXPECT_EQ(pCoinOf(corner.Get())->rGetOwnership().pGetOwner(), nullptr)
        << "the border gave its corner up";
}

// ---- Pools ----

TEST(ObjectModelPool, KeepsTenBlocksAndReusesTheLastFreed) {
    // Room for ten blocks, none kept yet.
    CZEPObjectPool pool{10, 0, nullptr, nullptr};
    std::vector<void*> blocks;
    // One block more than the pool keeps, to reach the limit.
    for (int i = 0; i < 11; ++i)
        blocks.push_back(pool.pAlloc(48));
    for (void* block : blocks)
        pool.Free(block);
    EXPECT_EQ(pool.nCount, 10) << "the eleventh block went to the heap";
    // Blocks 0 to 9 were kept and block 10 was not, so block 9 was the last one kept and comes
    // back first.
    EXPECT_EQ(pool.pAlloc(48), blocks[9]);
    EXPECT_EQ(pool.nCount, 9);
    pool.Close();
    // A count of -1 marks the pool as closed, as distinct from an empty pool at 0.
    EXPECT_EQ(pool.nCount, -1);
    pool.Free(blocks[9]);
    EXPECT_EQ(pool.nCount, -1) << "a closed pool frees to the heap";
    EXPECT_EQ(pool.pFreeHead, nullptr);
}

// ---- Colour arguments ----

// Hands out one prepared argument through slot 211.
class ArgumentContext final : public IVMContext {
public:
    enum class Kind { None, Int, Text, Object };
    int32_t nReport(int32_t, int32_t, int32_t, int32_t, CXError*) override { return 0; }
    int32_t bReadArgument(int32_t, int32_t, STVMValueRecord*, CXError*) override { return 0; }
    int32_t nSlot132(int32_t, int32_t, IVMContext*) override { return 0; }
    int32_t nSetResult(int32_t, const void*, int32_t) override { return 0; }
    int32_t nSetPropertyResult(STPropertyContext*, const void*, int32_t) override { return 0; }
    void* pNewArray(int32_t) override { return nullptr; }
    // Notes which argument was asked for and with what handle, then fills the caller's record
    // according to kind. It answers 0 when there is no argument and 1 otherwise.
    int32_t bReadArgumentEx(int32_t position, int32_t handle, STVMValueRecord* out,
                            CXError*) override {
        positions.push_back(position);
        handles.push_back(handle);
        // Views the caller's record as a value in place, so the setters below write straight into
        // it.
        CVMValue* value = CVMValue::pFromRecord(out);
        switch (kind) {
            case Kind::None:
                return 0;
            case Kind::Int:
                value->SetInt32(word);
                break;
            case Kind::Text:
                value->SetHeapUnicode(u"12");
                break;
            case Kind::Object:
                value->SetType(kVMObject);
                // Stored through the value's own behaviour after the type is set. The test checks
                // later that the colour's count is back to 1.
                value->rGetBehaviour().Store(value->pGetBody(), object);
                break;
        }
        return 1;
    }

    Kind kind = Kind::None;
    int32_t word = 0;
    IVMObject* object = nullptr;
    std::vector<int32_t> positions;
    std::vector<int32_t> handles;
};

TEST_F(ObjectModelTest, ColourArgumentIsAnIntegerACouleurOrNotGiven) {
    // The instance is reference counted, so the smart pointer gives it up with Release and not
    // with delete.
    std::unique_ptr<CXComposante, void (*)(CXComposante*)> instance(
        NewDrawingComposante(), [](CXComposante* c) { c->Release(); });
    auto* drawing = static_cast<CDrawingComposante*>(instance.get());
    ArgumentContext context;
    // The 77 is the handle that has to come back in every argument read.
    STCallContext call{&context, {0, 0, 0}, 77};
    drawing->pSetCallContext(&call);
    qxhost::ObjectRef colour = NewCouleur();
    qxhost::ObjectRef corner(CreateCoin(nullptr, nullptr, nullptr, nullptr));

    struct Case {
        ArgumentContext::Kind kind;
        int32_t word;
        IVMObject* object;
        uint32_t colour;
        IVMObject* expected;
    };
    // An integer gives the colour word, a Couleur gives the object, and the rest give neither. A
    // corner is refused despite being an object, and the text "12" is not turned into a number.
    // 0xFBADC0DE is the word left whenever no integer was given.
    const Case cases[] = {
        {ArgumentContext::Kind::Int, 0x123456, nullptr, 0x123456, nullptr},
        {ArgumentContext::Kind::Object, 0, colour.Get(), 0xFBADC0DE, colour.Get()},
        {ArgumentContext::Kind::Object, 0, corner.Get(), 0xFBADC0DE, nullptr},
        {ArgumentContext::Kind::Text, 0, nullptr, 0xFBADC0DE, nullptr},
        {ArgumentContext::Kind::None, 0, nullptr, 0xFBADC0DE, nullptr},
    };
    for (const Case& c : cases) {
        context.kind = c.kind;
        context.word = c.word;
        context.object = c.object;
        uint32_t out = 0;
        // Starts non-null, so the null expected in four of the cases has to be written by the
        // call.
        CZEPCouleur* object = reinterpret_cast<CZEPCouleur*>(1);
        drawing->GetColourArg(3, &out, &object);
        EXPECT_EQ(out, c.colour) << static_cast<int>(c.kind);
        EXPECT_EQ(object, c.expected != nullptr ? pCouleurOf(c.expected) : nullptr);
    }
    // Five cases with one read apiece, at the position passed to GetColourArg.
    EXPECT_EQ(context.positions, std::vector<int32_t>(5, 3));
    EXPECT_EQ(context.handles, std::vector<int32_t>(5, 77));
    EXPECT_EQ(pCouleurOf(colour.Get())->nGetRefCount(), 1) << "the temporary value let go";
    // Cleared because call and context are locals destroyed before the instance, which was
    // declared first.
    drawing->pSetCallContext(nullptr);
}

}  // namespace
