// The nine language types of component 61: their names, type descriptors, creation entries,
// method links, properties and members. Ids are element ids of component 61.
#include <array>
#include <cstddef>
#include <span>
#include <utility>

#include "component/descriptors/descriptor_tables.h"
#include "component/descriptors/hook_bindings.h"
#include "component/descriptors/require.h"

namespace qx::vm::desc {
namespace {

// Builds the type descriptors of component 61 at compile time. Small constexpr builders turn rows
// of ids, hashes and flag words into tables of creation entries, method links, properties and
// members, and take the function pointers by id from the hook variables. Type() gathers spans over
// those tables into one STTypeDesc, and gTypes61 and gTypeNames61 publish the results. The
// descriptors hold addresses, so each table they point to is a named constant with static storage,
// declared before its user. A broken rule stops the build through Require.
constexpr uint32_t kComposante = 61;

// ---- Names ----

constexpr char kTextImage[] = "+:061:0:ZEP:Image";
// The field after 061 is the type's index in kTypes, here 1 for kTypes[1]. gTypeNames61 follows
// another order, so the two indexes must not be mixed.
constexpr char kTextCouleur[] = "+:061:1:ZEP:Couleur";
constexpr char kTextIcone[] = "+:061:2:ZEP:Icône";
constexpr char kTextTiff[] = "+:061:3:ZEP:Tiff";
constexpr char kTextPalette[] = "+:061:4:ZEP:Palette";
constexpr char kTextTrait[] = "+:061:5:ZEP:Trait";
constexpr char kTextCoin[] = "+:061:6:ZEP:Coin";
constexpr char kTextDegrade[] = "+:061:7:ZEP:Dégradé";
constexpr char kTextFond[] = "+:061:8:ZEP:Fond";
// Cadre, Polygone and the array below have no descriptor in kTypes; their names serve gTypeNames61
// alone.
constexpr char kTextCadre[] = "+:000:0:VM:Cadre";
constexpr char kTextPolygone[] = "+:000:20:VM:Polygone";
constexpr char kTextInt32Array[] = "[:1:00000008:Tableau (IKLTableau) de Entier32";

// ---- Type ids ----

constexpr uint32_t kIdImage = 0x5B;
// Ids form one run shared by types and their elements: a type, then its methods, properties and
// members. Image is 0x5B (91), its methods 92 to 136, its properties 0x89 to 0x90, its members
// 0x91 and 0x92, and Couleur comes next at 0x93. A new element needs an id outside the run, which
// ends at 0xBD.
constexpr uint32_t kIdCouleur = 0x93;
constexpr uint32_t kIdIcone = 0x9C;
constexpr uint32_t kIdTiff = 0xA4;
constexpr uint32_t kIdPalette = 0xA8;
constexpr uint32_t kIdTrait = 0xAA;
constexpr uint32_t kIdCoin = 0xAE;
constexpr uint32_t kIdDegrade = 0xB1;
constexpr uint32_t kIdFond = 0xB9;

// The two words travel as a pair so that a row can pass them as one braced argument; they reach
// the descriptor unchanged.
struct FlagWords {
    uint32_t a;
    uint32_t b;
};

// The function every type descriptor names at its offset 108.
int32_t TypeAnswerZero() {
    return 0;
}

// ---- Creation entries: no result, no parameter ----

constexpr std::array<VMTypeWord, 1> kCreationTypes = {0};

template <uint32_t kTypeId>
constexpr STOverloadDesc Creation() {
    // The entry points at the shared kCreationTypes, whose single zero word says there is no
    // result; the two zero counts before it go with having no parameter.
    return {kTypeHooks<kTypeId>.creation, 0, 0, kCreationTypes.data(), kOverloadCreation};
}

// ---- Method links ----

// The table index of a function of component 61 (there is no function 53).
constexpr uint32_t FunctionIndex61(uint32_t number) {
    // In a constant expression a bad number makes Require throw, which ends the build instead of
    // linking a method to a neighbouring function.
    Require(number >= 1 && number <= 55 && number != 53, "no such function of component 61");
    // The table starts at 0 and skips 53: function 52 has index 51, 54 has index 52 and 55 has
    // index 53.
    return number <= 52 ? number - 1 : number - 2;
}

// Rows hold function numbers, not table indexes; MakeLinks converts them.
struct LinkRow {
    uint32_t nMethodId;
    uint32_t nFunction;  // number in component 61
};

template <size_t kCount>
constexpr std::array<STTypeMethodLink, kCount> MakeLinks(const std::array<LinkRow, kCount>& rows) {
    std::array<STTypeMethodLink, kCount> links{};
    for (size_t k = 0; k < kCount; ++k) {
        // Row {157, 45} becomes method id 157, four zero words and a target made from component 61
        // and index 44.
        links[k] = {rows[k].nMethodId,
                    {0, 0, 0, 0},
                    MethodTarget(kComposante, FunctionIndex61(rows[k].nFunction))};
    }
    return links;
}

// Takes the links by reference as a template argument, so they must have static storage; the
// addresses stored here then stay valid and are constant expressions. A by-value parameter would
// leave pointers to a dead copy.
template <const auto& kLinks>
constexpr auto LinkPointers() {
    std::array<const STTypeMethodLink*, kLinks.size()> pointers{};
    for (size_t k = 0; k < kLinks.size(); ++k)
        pointers[k] = &kLinks[k];
    return pointers;
}

// Method id -> function number.
constexpr std::array<LinkRow, 45> kImageLinkRows = {{
    {92, 18},  {93, 49},  {94, 15},  {95, 23},  {96, 16},  {97, 13},  {98, 10},  {99, 38},
    {100, 39}, {101, 11}, {102, 22}, {103, 21}, {104, 51}, {105, 26}, {106, 17}, {107, 14},
    {108, 24}, {109, 48}, {110, 19}, {111, 12}, {112, 20}, {113, 47}, {114, 3},  {115, 4},
    {116, 5},  {117, 7},  {118, 44}, {119, 50}, {120, 8},  {121, 9},  {122, 6},  {123, 55},
    {124, 34}, {125, 37}, {126, 43}, {127, 36}, {128, 35}, {129, 29}, {130, 30}, {131, 33},
    {132, 25}, {133, 27}, {134, 28}, {135, 32}, {136, 31},
}};
constexpr auto kImageLinks = MakeLinks(kImageLinkRows);
constexpr auto kImageLinkPointers = LinkPointers<kImageLinks>();

// The count is written out because it cannot be deduced from a braced list.
constexpr auto kIconeLinks = MakeLinks<1>({{{157, 45}}});
constexpr auto kIconeLinkPointers = LinkPointers<kIconeLinks>();

constexpr auto kTiffLinks = MakeLinks<1>({{{165, 46}}});
constexpr auto kTiffLinkPointers = LinkPointers<kTiffLinks>();

// ---- Properties ----

// The stubs a property has.
enum : uint32_t { kGet = kHookGet, kGetObject = kHookGetObject, kSet = kHookSet };

constexpr VMTypeWord kBoolean = MakeTypeWord(kVMBoolean);
constexpr VMTypeWord kInt32 = MakeTypeWord(kVMInt32);
constexpr VMTypeWord kDouble = MakeTypeWord(kVMReal8);
constexpr VMTypeWord kFramework = MakeTypeWord(kVMFrameworkObject);
constexpr VMTypeWord kWholeValue = MakeTypeWord(kVMValue);

// The id is a template parameter because it selects a variable template specialisation; the
// remaining arguments are plain values.
template <uint32_t kId>
constexpr STPropertyDesc Property(uint32_t hash, FlagWords flags, VMTypeWord type, uint32_t access,
                                  uint32_t stubs) {
    constexpr STPropertyHooks hooks = kPropertyHooks<kId>;
    // Stubs bound outside the declared set fail the build: a setter bound to a row with kGet alone
    // is refused. The check runs one way, so a declared stub with no binding passes.
    Require((hooks.nBound & ~stubs) == 0, "a property stub that the property does not have");
    return {kId,          hash, 0,     flags.a, flags.b, type, hooks.pfnGet, hooks.pfnGetObject,
            hooks.pfnSet, 0,    access};
}

// Seven of the eight rows share these words; 0x90 has its own A word, 0x69000010.
constexpr FlagWords kImageProperty = {0x29000010, 0x80};
constexpr std::array kImageProperties = {
    Property<0x89>(0xD53DCFFA, kImageProperty, kBoolean, 0x2, kGet),
    Property<0x8A>(0x47F16803, kImageProperty, kInt32, 0x2, kGet | kSet),
    Property<0x8B>(0x7B9CF097, kImageProperty, kInt32, 0x2, kGet | kSet),
    Property<0x8C>(0xD25D1FC9, kImageProperty, kInt32, 0x2, kGet),
    Property<0x8D>(0x4452050A, kImageProperty, kBoolean, 0x2, kGet),
    Property<0x8E>(0x0D535408, kImageProperty, kFramework, 0x302, kGet | kSet),
    Property<0x8F>(0xBE85A640, kImageProperty, kWordCouleur, 0xC02, kGetObject),
    Property<0x90>(0x55D3E05D, {0x69000010, 0x80}, kDouble, 0x202, kGet | kSet),
};

constexpr FlagWords kCouleurProperty = {0x09000000, 0x80};
constexpr std::array kCouleurProperties = {
    Property<0x94>(0x0DF79E67, kCouleurProperty, kInt32, 0x202, kGet | kSet),
    Property<0x95>(0x7C8D6886, kCouleurProperty, kInt32, 0x202, kGet | kSet),
    Property<0x96>(0x7C828D0D, kCouleurProperty, kInt32, 0x202, kGet | kSet),
    Property<0x97>(0x8453470A, kCouleurProperty, kInt32, 0x202, kGet | kSet),
    Property<0x98>(0xD0DA52EE, kCouleurProperty, kInt32, 0x2, kGet | kSet),
    Property<0x99>(0xF172314F, kCouleurProperty, kInt32, 0x2, kGet | kSet),
    Property<0x9A>(0xD5018B0E, kCouleurProperty, kInt32, 0x2, kGet | kSet),
    Property<0x9B>(0xE7B20E04, kCouleurProperty, kInt32, 0x102, kGet | kSet),
};

// Icône and Tiff share their flag words between the type, its properties and its members.
constexpr FlagWords kIconeTiff = {0xEB202410, 0x48081};
// Hashes repeat between types, so an id, not a hash, identifies an element: 0xD25D1FC9 belongs to
// 0xA0 here and to Image's 0x8C.
constexpr std::array kIconeProperties = {
    Property<0x9E>(0xB0EBF7EE, kIconeTiff, kWordInt32Array, 0x2, kGet | kSet),
    Property<0x9F>(0xD53DC134, kIconeTiff, kFramework, 0x302, kGet | kSet),
    Property<0xA0>(0xD25D1FC9, kIconeTiff, kWordInt32Array, 0x2, kGet | kSet),
};

constexpr std::array kTiffProperties = {
    Property<0xA6>(0xD53DC134, kIconeTiff, kFramework, 0x102, kGet | kSet),
};

// Differs from kShapeType in the lowest bit of the A word, so the two constants are not
// interchangeable.
constexpr FlagWords kShapeProperty = {0x69200000, 0x80};  // Trait, Coin, Dégradé
constexpr std::array kTraitProperties = {
    Property<0xAB>(0x7C8CA487, kShapeProperty, kInt32, 0x202, kGet | kSet),
    Property<0xAC>(0x68182F36, kShapeProperty, kDouble, 0x202, kGet | kSet),
    Property<0xAD>(0xE7B20E04, kShapeProperty, kWordCouleur, 0xE02, kGetObject),
};

constexpr std::array kCoinProperties = {
    Property<0xAF>(0x7B9CF097, kShapeProperty, kDouble, 0x202, kGet | kSet),
    Property<0xB0>(0x47F16803, kShapeProperty, kDouble, 0x202, kGet | kSet),
};

// The object rows declare kGetObject and no setter, whereas the integer rows declare both a getter
// and a setter.
constexpr std::array kDegradeProperties = {
    Property<0xB2>(0x3D74ECF8, kShapeProperty, kWordCouleur, 0xE02, kGetObject),
    Property<0xB3>(0x2A22B301, kShapeProperty, kWordCouleur, 0xE02, kGetObject),
    Property<0xB4>(0x0CC3368C, kShapeProperty, kInt32, 0x202, kGet | kSet),
    Property<0xB5>(0xDDF3CEB7, kShapeProperty, kWordCouleur, 0xE02, kGetObject),
    Property<0xB6>(0xB2E28D62, kShapeProperty, kInt32, 0x202, kGet | kSet),
    Property<0xB7>(0xDDF3CEB8, kShapeProperty, kWordCouleur, 0xE02, kGetObject),
    Property<0xB8>(0xB2E28D63, kShapeProperty, kInt32, 0x202, kGet | kSet),
};

constexpr FlagWords kFondProperty = {0x69000000, 0x80};
constexpr std::array kFondProperties = {
    Property<0xBA>(0xE7B20E04, kFondProperty, kWordCouleur, 0xE02, kGetObject),
    Property<0xBB>(0x7C8CA487, kFondProperty, kInt32, 0x202, kGet | kSet),
    Property<0xBC>(0x46A55E05, kFondProperty, kInt32, 0x202, kGet | kSet),
    Property<0xBD>(0x1C5E9471, kFondProperty, kWordDegrade, 0xE02, kGetObject),
};

// ---- Members ----

template <uint32_t kId>
constexpr STTypeMemberDesc Member(uint32_t hash, FlagWords flags, VMTypeWord type, uint32_t kind) {
    // The type word describes the element that the member yields; the hook pointer comes from
    // kMemberHook by id.
    return {kId, hash, 0, flags.a, flags.b, type, 0, kMemberHook<kId>, kind};
}

// Both members carry their own flag words, and 0x92 is typed as a general value, not as a colour.
constexpr std::array kImageMembers = {
    Member<0x91>(0x0DD02FA7, {0x21000010, 0x80}, kWordCouleur, 0x205 | 0x80000),
    // The image's values by number.
    Member<0x92>(0x7C8465B1, {0x63000010, 0x8080}, kWholeValue, 0x20E),
};

constexpr std::array kIconeMembers = {
    Member<0xA1>(0x0D535408, kIconeTiff, kWordImage, 0x204),
    Member<0xA2>(0x03F684AA, kIconeTiff, kWordCouleur, 0x204),
    Member<0xA3>(0xAF187774, kIconeTiff, kWordPalette, 0x204),
};

constexpr std::array kTiffMembers = {
    Member<0xA7>(0x0D535408, kIconeTiff, kWordImage, 0x204),
};

// These flag words equal those given to the Palette type itself in kTypes; change them together.
constexpr std::array kPaletteMembers = {
    Member<0xA9>(0xE7B20E04, {0xE1000010, 0x81}, kWordCouleur, 0x20204),
};

// ---- Type descriptors ----

constexpr std::array<STDestinationInterfaceDesc, 1> kImageDestinations = {{
    {1, 0, 0, kTypeHooks<kIdImage>.pfnGetDestination, 0},
}};

// Each entry is a named one-element array because TypeParts keeps only a span: a temporary array
// would be gone once the descriptor was built.
constexpr std::array kCreateImage = {Creation<kIdImage>()};
constexpr std::array kCreateCouleur = {Creation<kIdCouleur>()};
constexpr std::array kCreateIcone = {Creation<kIdIcone>()};
constexpr std::array kCreateTiff = {Creation<kIdTiff>()};
constexpr std::array kCreatePalette = {Creation<kIdPalette>()};
constexpr std::array kCreateTrait = {Creation<kIdTrait>()};
constexpr std::array kCreateCoin = {Creation<kIdCoin>()};
constexpr std::array kCreateDegrade = {Creation<kIdDegrade>()};
constexpr std::array kCreateFond = {Creation<kIdFond>()};

// What a type descriptor points to; an empty table is a null pointer with count 0.
struct TypeParts {
    // The spans own nothing, and Type() copies their addresses into the descriptor, so they must
    // view static tables.
    std::span<const STOverloadDesc> creation;
    std::span<const STDestinationInterfaceDesc> destinations;
    // Methods are held as a table of pointers to links, unlike the other parts, whose records lie
    // side by side.
    std::span<const STTypeMethodLink* const> methods;
    std::span<const STPropertyDesc> properties;
    std::span<const STTypeMemberDesc> members;
};

template <typename T>
constexpr const T* DataOrNull(std::span<const T> table) {
    // An empty span may still hold a non-null address, for example over an array of size zero, so
    // emptiness is tested explicitly.
    return table.empty() ? nullptr : table.data();
}

template <uint32_t kId>
constexpr STTypeDesc Type(const char* name, FlagWords flags, TypeParts parts) {
    constexpr STTypeHooks hooks = kTypeHooks<kId>;
    // Type() does not copy pfnGetDestination; it reaches the VM only through kImageDestinations. A
    // destination hook on another type would be silently lost, so it fails the build.
    Require(kId == kIdImage || hooks.pfnGetDestination == nullptr,
            "only Image serves as a destination");
    // The braces zero the fields that are not assigned below.
    STTypeDesc type{};
    type.nTypeId = kId;
    type.pszName = name;
    type.nFlagsA = flags.a;
    type.nFlagsB = flags.b;
    type.nWord24 = 2;
    type.pfnCopy = hooks.pfnCopy;
    type.pfnSetTypeId = hooks.pfnSetTypeId;
    type.pCreation = DataOrNull(parts.creation);
    // Each count is taken from the same span as its pointer, so the two cannot disagree; the cast
    // narrows size_t to the field's 32 bits.
    type.nCreationCount = static_cast<uint32_t>(parts.creation.size());
    type.nDestinationCount = static_cast<uint32_t>(parts.destinations.size());
    type.pDestinations = DataOrNull(parts.destinations);
    type.nMethodCount = static_cast<uint32_t>(parts.methods.size());
    type.ppMethods = DataOrNull(parts.methods);
    type.nPropertyCount = static_cast<uint32_t>(parts.properties.size());
    type.pProperties = DataOrNull(parts.properties);
    type.nMemberCount = static_cast<uint32_t>(parts.members.size());
    type.pMembers = DataOrNull(parts.members);
    type.pfnAnswerZero = &TypeAnswerZero;
    type.pfnInit = hooks.pfnInit;
    return type;
}

constexpr FlagWords kShapeType = {0x69200001, 0x80};  // Trait, Coin, Dégradé

// In the order of the type list.
constexpr std::array<STTypeDesc, kTypeCount61> kTypes = {
    Type<kIdImage>(
        kTextImage, {0x21000010, 0x80},
        {kCreateImage, kImageDestinations, kImageLinkPointers, kImageProperties, kImageMembers}),
    Type<kIdCouleur>(kTextCouleur, {0x01000000, 0x80},
                     {kCreateCouleur, {}, {}, kCouleurProperties, {}}),
    Type<kIdIcone>(kTextIcone, kIconeTiff,
                   {kCreateIcone, {}, kIconeLinkPointers, kIconeProperties, kIconeMembers}),
    Type<kIdTiff>(kTextTiff, kIconeTiff,
                  {kCreateTiff, {}, kTiffLinkPointers, kTiffProperties, kTiffMembers}),
    Type<kIdPalette>(kTextPalette, {0xE1000010, 0x81},
                     {kCreatePalette, {}, {}, {}, kPaletteMembers}),
    Type<kIdTrait>(kTextTrait, kShapeType, {kCreateTrait, {}, {}, kTraitProperties, {}}),
    Type<kIdCoin>(kTextCoin, kShapeType, {kCreateCoin, {}, {}, kCoinProperties, {}}),
    Type<kIdDegrade>(kTextDegrade, kShapeType, {kCreateDegrade, {}, {}, kDegradeProperties, {}}),
    Type<kIdFond>(kTextFond, {0x61000000, 0x80}, {kCreateFond, {}, {}, kFondProperties, {}}),
};

}  // namespace

// Indexes 1 to 10 of the type words' high half. Trait and Coin are not named here.
constexpr std::array<const char*, kTypeNameCount61> gTypeNames61 = {
    kTextImage, kTextCouleur, kTextFond,       kTextCadre,   kTextPolygone,
    kTextIcone, kTextTiff,    kTextInt32Array, kTextPalette, kTextDegrade,
};

// The order must stay that of kTypes. Raising kTypeCount61 without adding an entry here would
// still compile and leave a null pointer at the end.
constexpr std::array<const STTypeDesc*, kTypeCount61> gTypes61 = {
    &kTypes[0], &kTypes[1], &kTypes[2], &kTypes[3], &kTypes[4],
    &kTypes[5], &kTypes[6], &kTypes[7], &kTypes[8],
};

}  // namespace qx::vm::desc
