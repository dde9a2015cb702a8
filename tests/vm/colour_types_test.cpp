// Couleur and Coin values through their own interfaces: bytes, HSL views, whole colours,
// owner links, copies and resets.
#include <gtest/gtest.h>

#include <vector>

#include "draw/model/hsl.h"
#include "host/vm/cadre.h"
#include "host/vm/language_types.h"
#include "platform/win32/user.h"
#include "vm/coin_type.h"
#include "vm/couleur_type.h"

namespace {

// An owner link that records every notification and counts its references.
class RecordingOwner final : public IZEPColourOwner {
public:
    struct Change {
        int32_t a, b;
        uint32_t colour;
        int32_t opacity;
        // Lets whole lists of notifications be compared in one expectation.
        bool operator==(const Change&) const = default;
    };
    // Only counts and never deletes: the owners are locals of the tests, so the count may drop to
    // 0 and still be read.
    void AddRef() override { ++references; }
    void Release() override { --references; }
    void OnColourChanged(int32_t a, int32_t b, uint32_t colour, int32_t opacity) override {
        changes.push_back({a, b, colour, opacity});
    }
    int32_t references = 0;
    std::vector<Change> changes;
};

// Keeps one colour object alive and gives two ways in: the arrow reaches the implementation, own()
// the colour interface. own() lends its pointer without adding a reference, so callers must not
// release it and must not use it after the holder is gone.
struct ColourHolder {
    ColourHolder() : ref(CreateCouleur(nullptr, nullptr, nullptr, nullptr)) {}
    CZEPCouleur* operator->() const { return pCouleurOf(ref.Get()); }
    IZEPCouleur* own() const { return pCouleurOf(ref.Get())->pGetOwn(); }
    qxhost::ObjectRef ref;
};

TEST(CouleurType, NewColourIsOpaqueBlack) {
    ColourHolder colour;
    EXPECT_EQ(colour.own()->nGetColour(nullptr, nullptr), 0);
    EXPECT_EQ(colour.own()->nGetAlpha(nullptr, nullptr), 255);
    EXPECT_EQ(colour.own()->nGetVersion(), 2);
    // Still 1 after the calls through own(), which shows that they took no reference.
    EXPECT_EQ(colour->nGetRefCount(), 1);
}

TEST(CouleurType, ByteSettersKeepTheOtherBytesAndCutToTheirByte) {
    ColourHolder colour;
    IZEPCouleur* c = colour.own();
    c->Set(nullptr, nullptr, 0xAA112233, 40);
    // 0x1FF is cut to 0xFF and goes into the lowest byte: 0x112233 becomes 0x1122FF.
    c->SetRed(nullptr, nullptr, 0x1FF);
    EXPECT_EQ(static_cast<uint32_t>(c->nGetColour(nullptr, nullptr)), 0x1122FFu)
        << "the high byte is 0 after a byte setter";
    c->SetGreen(nullptr, nullptr, 0x80);
    // -1 is cut to 0xFF like other values too large for a byte. With green at 0x80 the word is now
    // 0xFF80FF.
    c->SetBlue(nullptr, nullptr, -1);
    EXPECT_EQ(static_cast<uint32_t>(c->nGetColour(nullptr, nullptr)), 0xFF80FFu);
    EXPECT_EQ(c->nGetRed(nullptr, nullptr), 0xFF);
    EXPECT_EQ(c->nGetGreen(nullptr, nullptr), 0x80);
    EXPECT_EQ(c->nGetBlue(nullptr, nullptr), 0xFF);
    c->SetAlpha(nullptr, nullptr, 0x180);
    // Read twice: a getter must not change what it reads.
    EXPECT_EQ(c->nGetAlpha(nullptr, nullptr), 0x80);
    EXPECT_EQ(c->nGetAlpha(nullptr, nullptr), 0x80);
}

TEST(CouleurType, HslViewsUseThePackedBytes) {
    ColourHolder colour;
    IZEPCouleur* c = colour.own();
    // Red 0x99, green 0x66, blue 0x33, or 0.6, 0.4 and 0.2. Lightness is 0.4 x 255 = 102 (0x66),
    // saturation 0.4 / 0.8 x 255 = 127.5, cut to 0x7F, and hue 0.5 / 6 x 255 = 21.25, cut to 0x15.
    c->Set(nullptr, nullptr, 0x336699, 255);
    EXPECT_EQ(c->nGetHue(nullptr, nullptr), 0x15);
    EXPECT_EQ(c->nGetSaturation(nullptr, nullptr), 0x7F);
    EXPECT_EQ(c->nGetLightness(nullptr, nullptr), 0x66);

    struct Case {
        uint32_t start;
        int slot;  // 0 hue, 1 saturation, 2 lightness
        int32_t value;
        uint32_t expected;
    };
    // Setting one part unpacks and repacks all three as bytes, so small losses are expected. Pure
    // red has lightness 127: written back, 127 / 255 x 2 gives 254 and not 255, hence 0xFE.
    const Case cases[] = {
        {0x0000FF, 2, 127, 0x0000FE},   // does not survive unchanged
        {0x3C5FD7, 2, 255, 0xFFFFFE},   // l + s - l*s just below 1
        {0x123456, 2, 0, 0x000000},     //
        {0x336699, 1, 0, 0x666666},     // a grey of the lightness byte
        {0x336699, 0, 0x15, 0x336598},  // hue kept: the packed round trip
        {0x0000FF, 0, 0x55, nHslPackedToRgb(0x7FFF55).nValue},
    };
    for (const Case& k : cases) {
        // Each row starts from a fresh colour, so the losses of one row do not add to the next.
        c->Set(nullptr, nullptr, k.start, 255);
        switch (k.slot) {
            case 0:
                c->SetHue(nullptr, nullptr, k.value);
                break;
            case 1:
                c->SetSaturation(nullptr, nullptr, k.value);
                break;
            default:
                c->SetLightness(nullptr, nullptr, k.value);
                break;
        }
        EXPECT_EQ(static_cast<uint32_t>(c->nGetColour(nullptr, nullptr)), k.expected)
            << std::hex << k.start << " slot " << k.slot;
    }
}

TEST(CouleurType, HueIsCutToItsByte) {
    ColourHolder colour;
    IZEPCouleur* c = colour.own();
    // Lightness is the high byte, saturation the middle and hue the low one. 0x1AA must be cut to
    // 0xAA before it is packed, or its extra bit would reach the saturation next to it.
    c->Set(nullptr, nullptr, 0x0000FF, 255);  // packed 0x7FFF00
    c->SetHue(nullptr, nullptr, 0x1AA);
    EXPECT_EQ(static_cast<uint32_t>(c->nGetColour(nullptr, nullptr)),
              nHslPackedToRgb(0x7FFFAA).nValue)
        << "a hue above 255 does not change the saturation";
}

TEST(CouleurType, WholeColourResolvesSystemColoursButSetKeepsTheCode) {
    ColourHolder colour;
    IZEPCouleur* c = colour.own();
    c->Set(nullptr, nullptr, 0x102030, 10);
    c->SetColour(nullptr, nullptr, static_cast<int32_t>(0xF4800000));
    // The expected value is asked from the system, as it depends on the user's settings. The
    // setter also put the opacity back from 10 to 255.
    EXPECT_EQ(static_cast<uint32_t>(c->nGetColour(nullptr, nullptr)), GetSysColor(5));
    EXPECT_EQ(c->nGetAlpha(nullptr, nullptr), 255);
    c->Set(nullptr, nullptr, 0xF4800000, 7);
    uint32_t word = 0;
    int32_t opacity = 0;
    c->Get(nullptr, nullptr, &word, &opacity);
    EXPECT_EQ(word, 0xF4800000u);
    EXPECT_EQ(opacity, 7);
}

TEST(CouleurType, OwnerLinkHearsEveryChangeUntilReset) {
    ColourHolder colour;
    RecordingOwner owner;
    // The two numbers come back as a and b in each notification, so an owner can tell which of its
    // colours changed.
    colour->SetOwnerContexts(4, 9);
    colour.own()->SetOwnerLink(&owner);
    EXPECT_EQ(owner.references, 1);
    colour.own()->SetRed(nullptr, nullptr, 0x12);
    colour.own()->SetAlpha(nullptr, nullptr, 128);
    // Exactly two entries: setting the link itself notifies nobody. Each notification carries the
    // whole state, so the opacity change repeats the colour 0x12.
    EXPECT_EQ(owner.changes,
              (std::vector<RecordingOwner::Change>{{4, 9, 0x12, 255}, {4, 9, 0x12, 128}}));

    ColourHolder source;
    source.own()->Set(nullptr, nullptr, 0x445566, 200);
    // The copy takes colour and opacity but leaves the destination its own link and contexts, and
    // returns the destination.
    EXPECT_EQ(CopyCouleur(colour.ref.Get(), source.ref.Get()), colour.ref.Get());
    EXPECT_EQ(owner.changes.back(), (RecordingOwner::Change{4, 9, 0x445566, 200}))
        << "a copy notifies the destination's owner";

    ResetCouleur(colour.ref.Get(), 0, 0);
    EXPECT_EQ(owner.references, 0) << "the reset released the link";
    EXPECT_TRUE(colour->bIsOpaqueBlack());
    // Counted after the reset, so the check holds whether or not the reset itself notified.
    const size_t heard = owner.changes.size();
    colour.own()->SetGreen(nullptr, nullptr, 1);
    EXPECT_EQ(owner.changes.size(), heard) << "a reset colour notifies nobody";
}

TEST(CouleurType, ReplacingTheOwnerLinkMovesTheReference) {
    // Declared outside the block, so that they outlive the colour that releases its link when it
    // is destroyed.
    RecordingOwner first, second;
    {
        ColourHolder colour;
        colour.own()->SetOwnerLink(&first);
        colour.own()->SetOwnerLink(&second);
        EXPECT_EQ(first.references, 0);
        EXPECT_EQ(second.references, 1);
    }
    EXPECT_EQ(second.references, 0) << "destroying the colour releases its link";
}

TEST(CouleurType, ExtendedInterfaceHandsOutTheColour) {
    ColourHolder colour;
    // Unlike own(), pGetColour adds a reference: the count goes from 1 to 2 and the caller has to
    // release it.
    IZEPCouleur* own = colour->pGetVMObjectEx()->pGetColour();
    EXPECT_EQ(own, colour.own());
    EXPECT_EQ(colour->nGetRefCount(), 2);
    own->Release();
    EXPECT_EQ(colour.own()->pGetVMObject(), colour.ref.Get());
    IVMObjectEx* ex = colour.own()->pGetMainEx();
    EXPECT_EQ(ex, colour->pGetVMObjectEx());
    // pGetMainEx also hands out a reference that must be given back.
    ex->Release();
}

TEST(CoinType, NewCopyAndReset) {
    qxhost::ObjectRef a(CreateCoin(nullptr, nullptr, nullptr, nullptr));
    qxhost::ObjectRef b(CreateCoin(nullptr, nullptr, nullptr, nullptr));
    IZEPCoin* coinA = pCoinOf(a.Get())->pGetOwn();
    EXPECT_EQ(coinA->dGetWidth(nullptr, nullptr), 0.0);
    EXPECT_EQ(coinA->dGetHeight(nullptr, nullptr), 0.0);
    EXPECT_EQ(coinA->nGetVersion(), 2);
    coinA->SetWidth(nullptr, nullptr, 3.25);
    coinA->SetHeight(nullptr, nullptr, -1.5);

    qxhost::Cadre* cadre = qxhost::Cadre::Create();
    // Corner 1 is the same object as b, so the copy and the reset made through b are read back
    // through the frame's corner below.
    cadre->SetCorner(1, b.Get());
    CopyCoin(b.Get(), a.Get());
    IZEPCoin* coinB = cadre->Corner(1);
    EXPECT_EQ(coinB->dGetWidth(nullptr, nullptr), 3.25);
    EXPECT_EQ(coinB->dGetHeight(nullptr, nullptr), -1.5);
    EXPECT_EQ(cadre->Notifications(), 0) << "copying a corner notifies nobody";

    ResetCoin(b.Get(), 0, 0);
    // The reset works in place: the interface pointer taken before it stays usable and reads 0.
    EXPECT_EQ(coinB->dGetWidth(nullptr, nullptr), 0.0);
    EXPECT_EQ(coinB->dGetHeight(nullptr, nullptr), 0.0);
    cadre->Release();
}

TEST(CoinType, OwnerChangedWhileHeldMovesTheHeldReference) {
    qxhost::Cadre* first = qxhost::Cadre::Create();
    qxhost::Cadre* second = qxhost::Cadre::Create();
    qxhost::ObjectRef corner(CreateCoin(nullptr, nullptr, nullptr, nullptr));
    IZEPCoin* coin = pCoinOf(corner.Get())->pGetOwn();
    coin->SetOwner(first);
    corner->AddRef();  // an external reference: holds the first owner
    // One reference from Create and one held by the coin, because someone outside holds the coin.
    EXPECT_EQ(first->References(), 2);
    coin->SetOwner(second);
    EXPECT_EQ(first->References(), 1);
    EXPECT_EQ(second->References(), 2);
    // Without the external reference the coin lets go of its owner, whose count falls back to its
    // own 1.
    corner->Release();
    EXPECT_EQ(second->References(), 1);
    // The link is cut before the frames are released, so the corner is not left pointing at one
    // that is gone.
    coin->SetOwner(nullptr);
    first->Release();
    second->Release();
}

}  // namespace
