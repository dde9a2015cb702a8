// Dégradé, Fond and Trait values through their own interfaces: colour counts, owner and
// listener notifications, copies, resets, and the lifetimes of embedded objects.
#include <gtest/gtest.h>

#include <vector>

#include "host/vm/cadre.h"
#include "host/vm/language_types.h"
#include "vm/degrade_type.h"
#include "vm/fond_type.h"
#include "vm/trait_type.h"

namespace {

// Runs Dégradé, Fond and Trait objects in process, straight from their Create functions, and
// checks their values together with their reference counts and notifications. An ObjectRef takes
// over the reference a Create function returns, so resetting it or leaving scope gives that
// reference up. The two recorders keep the pointers they are told, which lets a test check who was
// called, how often and in what order. EventCadre supplies a counted border that can own a Trait.
// The lifetime tests drop the container first and then use a part, so the order of their releases
// is what they test.
class RecordingFondOwner final : public IZEPFondOwner {
public:
    void OnFondChanged(IZEPFond* fond) override { told.push_back(fond); }
    std::vector<IZEPFond*> told;
};

// Counts references without deleting itself, so it can live on the stack. The count starts at 0,
// which makes it equal to the number of references the trait holds.
class RecordingListener final : public IZEPTraitListener {
public:
    void AddRef() override { ++references; }
    void Release() override { --references; }
    void OnTraitChanged(IZEPTrait* trait) override {
        told.push_back(trait);
        // Samples the owner's count at the moment the listener is called. A first sample of 1
        // means the owner had already been told; listener first would give 0.
        if (owner != nullptr) ownerNotificationsSeen.push_back(owner->Notifications());
    }
    int32_t references = 0;
    std::vector<IZEPTrait*> told;
    const qxhost::Cadre* owner = nullptr;  // what the owner had heard when the listener was told
    std::vector<int32_t> ownerNotificationsSeen;
};

// Owns the reference that Create returns and gives it back at the end of the scope. Copying is
// deleted because two copies would release that one reference twice.
class EventCadre {
public:
    EventCadre() : cadre_(qxhost::Cadre::Create()) {}
    ~EventCadre() { cadre_->Release(); }
    EventCadre(const EventCadre&) = delete;
    EventCadre& operator=(const EventCadre&) = delete;
    qxhost::Cadre* operator->() const { return cadre_; }
    qxhost::Cadre* Get() const { return cadre_; }

private:
    qxhost::Cadre* cadre_;
};

TEST(CompositeTypes, GradientCountsItsColours) {
    qxhost::ObjectRef ref(CreateDegrade(nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(ref);
    IZEPDegrade* g = pDegradeOf(ref.Get())->pGetOwn();
    EXPECT_EQ(g->nGetColourCount(), 2);
    EXPECT_EQ(g->nGetVersion(), 1);
    // A non-zero position for colour 3 raises the count from 2 to 3. It is put back to 0 below, so
    // the 4 that follows cannot come from that position.
    g->SetPosition3(nullptr, nullptr, 5);
    EXPECT_EQ(g->nGetColourCount(), 3);
    g->SetPosition3(nullptr, nullptr, 0);
    IZEPCouleur* colour4 = g->pGetColour4();
    colour4->SetAlpha(nullptr, nullptr, 128);
    // The colour getter hands out a reference, which has to be given back here.
    colour4->Release();
    EXPECT_EQ(g->nGetColourCount(), 4) << "colour 4 counts whatever colour 3 holds";

    g->SetAngle(nullptr, nullptr, 45);
    // The reset has real work to undo: the angle is 45 and four colours count at this point.
    ResetDegrade(ref.Get(), 0, 0);
    EXPECT_EQ(g->nGetColourCount(), 2);
    EXPECT_EQ(g->nGetAngle(nullptr, nullptr), 0);
}

TEST(CompositeTypes, GradientCopyTakesColoursAngleAndPositions) {
    qxhost::ObjectRef a(CreateDegrade(nullptr, nullptr, nullptr, nullptr));
    qxhost::ObjectRef b(CreateDegrade(nullptr, nullptr, nullptr, nullptr));
    CZEPDegrade* from = pDegradeOf(a.Get());
    from->rColour(1).Set(nullptr, nullptr, 0x0000FF, 255);
    from->rColour(3).Set(nullptr, nullptr, 0x00FF00, 10);
    from->SetAngle(nullptr, nullptr, 90);
    from->SetPosition3(nullptr, nullptr, 30);
    from->SetPosition4(nullptr, nullptr, 70);
    // The destination comes first and the source second.
    CopyDegrade(b.Get(), a.Get());
    CZEPDegrade* to = pDegradeOf(b.Get());
    EXPECT_EQ(to->rColour(1).nColourWord(), 0x0000FFu);
    EXPECT_EQ(to->rColour(3).nOpacity(), 10);
    EXPECT_EQ(to->nGetAngle(nullptr, nullptr), 90);
    EXPECT_EQ(to->nGetPosition3(nullptr, nullptr), 30);
    EXPECT_EQ(to->nGetPosition4(nullptr, nullptr), 70);
}

// The colours of a gradient are embedded: a reference on one keeps the gradient alive.
TEST(CompositeTypes, EmbeddedColourOutlivesTheGradientsLastVMReference) {
    qxhost::ObjectRef gradient(CreateDegrade(nullptr, nullptr, nullptr, nullptr));
    CZEPCouleur* colour = pDegradeOf(gradient.Get())->pGetColourObject2(nullptr, nullptr);
    // One reference is the ObjectRef's; the other came with the colour and is counted on the
    // gradient that contains it.
    EXPECT_EQ(pDegradeOf(gradient.Get())->nGetRefCount(), 2);
    IVMObject* held = colour->pGetVMObject();
    gradient.Reset();  // the VM lets the gradient go; its colour is still held
    colour->pGetOwn()->SetRed(nullptr, nullptr, 200);
    EXPECT_EQ(colour->pGetOwn()->nGetRed(nullptr, nullptr), 200);
    // Release answers the count before its decrement. The 2 is the colour's own count, which falls
    // to 1, and the reference the colour had on the gradient goes with it.
    EXPECT_EQ(held->Release(), 2);  // the gradient goes now (the sanitizer sees no leak)
}

TEST(CompositeTypes, FondDefaultsAndOwnerNotifications) {
    qxhost::ObjectRef ref(CreateFond(nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(ref);
    CZEPFond* fond = pFondOf(ref.Get());
    IZEPFond* f = fond->pGetOwn();
    EXPECT_EQ(f->nGetStyle(nullptr, nullptr), 0);
    EXPECT_EQ(f->nGetHatch(nullptr, nullptr), 6);
    EXPECT_EQ(f->nGetVersion(), 2);
    EXPECT_TRUE(f->pGetCouleur()->bIsOpaqueBlack());

    RecordingFondOwner owner;
    f->SetOwnerLink(&owner);
    // This interface comes without a reference to give back, unlike the gradient and its inner
    // colour below, which are both released.
    f->pGetCouleurInterface()->SetRed(nullptr, nullptr, 9);
    EXPECT_EQ(owner.told, std::vector<IZEPFond*>{f}) << "the colour's change reaches the owner";
    IZEPDegrade* gradient = f->pGetDegradeInterface();
    IZEPCouleur* inner = gradient->pGetColour1();
    inner->SetRed(nullptr, nullptr, 9);
    gradient->SetAngle(nullptr, nullptr, 10);
    EXPECT_EQ(owner.told.size(), 1u) << "changes inside the gradient notify nobody";
    inner->Release();
    gradient->Release();
    f->SetStyle(nullptr, nullptr, 2);
    f->SetHatch(nullptr, nullptr, 3);
    // One earlier colour change plus the style and the hatch make three.
    EXPECT_EQ(owner.told.size(), 3u);

    qxhost::ObjectRef other(CreateFond(nullptr, nullptr, nullptr, nullptr));
    pFondOf(other.Get())->pGetCouleur()->Set(nullptr, nullptr, 0x0A0B0C, 99);
    owner.told.clear();
    // The copy leaves the owner link of the destination in place. The hatch of 3 set above becomes
    // the source's default of 6.
    CopyFond(ref.Get(), other.Get());
    EXPECT_EQ(owner.told.size(), 1u) << "a copy notifies the owner once";
    EXPECT_EQ(f->pGetCouleur()->nColourWord(), 0x0A0B0Cu);
    EXPECT_EQ(f->nGetHatch(nullptr, nullptr), 6);

    ResetFond(ref.Get(), 0, 0);
    EXPECT_TRUE(f->pGetCouleur()->bIsOpaqueBlack());
    // Cleared after the reset, so that the count below covers the blue change alone.
    owner.told.clear();
    f->pGetCouleurInterface()->SetBlue(nullptr, nullptr, 1);
    EXPECT_EQ(owner.told.size(), 1u) << "the reset colour is linked again";
}

TEST(CompositeTypes, FondsGradientAndItsColoursKeepTheFondAlive) {
    qxhost::ObjectRef fond(CreateFond(nullptr, nullptr, nullptr, nullptr));
    CZEPDegrade* gradient = pFondOf(fond.Get())->pGetDegrade(nullptr, nullptr);
    CZEPCouleur* colour = gradient->pGetColourObject3(nullptr, nullptr);
    // The ObjectRef, the gradient and the gradient's colour account for one reference apiece,
    // since both parts pass theirs up to the fond.
    EXPECT_EQ(pFondOf(fond.Get())->nGetRefCount(), 3);
    fond.Reset();
    // From here the colour alone keeps the chain of colour, gradient and fond alive.
    gradient->Release();
    colour->pGetOwn()->SetGreen(nullptr, nullptr, 1);  // still alive
    colour->Release();                                 // the background goes with it
}

TEST(CompositeTypes, FondsColourOutlivesTheFond) {
    qxhost::ObjectRef fond(CreateFond(nullptr, nullptr, nullptr, nullptr));
    RecordingFondOwner owner;
    pFondOf(fond.Get())->pGetOwn()->SetOwnerLink(&owner);
    // The fond's colour is counted on its own and does not keep the fond alive, unlike the
    // gradient. The fond therefore has to cut its link when it goes, or the change below would
    // notify an object that no longer exists.
    qxhost::ObjectRef colour(pFondOf(fond.Get())->pGetCouleurAddRef()->pGetVMObject());
    fond.Reset();
    pCouleurOf(colour.Get())->pGetOwn()->SetRed(nullptr, nullptr, 1);
    EXPECT_TRUE(owner.told.empty()) << "the colour no longer belongs to anything";
}

TEST(CompositeTypes, TraitTellsItsOwnerFirstAndItsListenerSecond) {
    qxhost::ObjectRef ref(CreateTrait(nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(ref);
    CZEPTrait* trait = pTraitOf(ref.Get());
    IZEPTrait* t = trait->pGetOwn();
    EXPECT_EQ(t->nGetStyle(nullptr, nullptr), 1);
    EXPECT_EQ(t->dGetThickness(nullptr, nullptr), 0.0);
    EXPECT_EQ(t->nGetVersion(), 3);

    EventCadre cadre;
    cadre->SetSide(0, ref.Get());
    RecordingListener listener;
    listener.owner = cadre.Get();
    t->SetLinkedListener(&listener);
    t->SetLinkedListener(&listener);
    EXPECT_EQ(listener.references, 1) << "the same listener twice keeps one reference";

    t->SetThickness(nullptr, nullptr, 2.5);
    EXPECT_EQ(cadre->Notifications(), 1);
    EXPECT_EQ(listener.told, std::vector<IZEPTrait*>{t});
    EXPECT_EQ(listener.ownerNotificationsSeen, std::vector<int32_t>{1}) << "the owner first";
    t->pGetCouleurInterface()->SetRed(nullptr, nullptr, 1);
    EXPECT_EQ(cadre->Notifications(), 2) << "a colour change notifies the same way";
    EXPECT_EQ(listener.told.size(), 2u);

    qxhost::ObjectRef other(CreateTrait(nullptr, nullptr, nullptr, nullptr));
    pTraitOf(other.Get())->pGetOwn()->SetStyle(nullptr, nullptr, 4);
    pTraitOf(other.Get())->pGetCouleur()->Set(nullptr, nullptr, 0x123456, 255);
    CopyTrait(ref.Get(), other.Get());
    EXPECT_EQ(t->nGetStyle(nullptr, nullptr), 4);
    EXPECT_EQ(t->pGetCouleur()->nColourWord(), 0x123456u);

    ResetTrait(ref.Get(), 0, 0);
    EXPECT_EQ(t->nGetStyle(nullptr, nullptr), 1);
    EXPECT_TRUE(t->pGetCouleur()->bIsOpaqueBlack());
    // Read after the copy and the reset, so whatever they notified does not disturb the
    // comparison.
    const int32_t before = cadre->Notifications();
    t->pGetCouleurInterface()->SetAlpha(nullptr, nullptr, 3);
    EXPECT_EQ(cadre->Notifications(), before + 1) << "the reset colour is linked again";

    t->SetLinkedListener(nullptr);
    EXPECT_EQ(listener.references, 0);
}

TEST(CompositeTypes, TraitReleasesItsListenerWhenItGoes) {
    RecordingListener listener;
    {
        // The listener is declared outside this scope, so its count can still be read once the
        // trait is gone.
        qxhost::ObjectRef ref(CreateTrait(nullptr, nullptr, nullptr, nullptr));
        pTraitOf(ref.Get())->pGetOwn()->SetLinkedListener(&listener);
        EXPECT_EQ(listener.references, 1);
    }
    EXPECT_EQ(listener.references, 0);
}

}  // namespace
