/*
 * Makes two kinds of script value: a rectangle from four integers, and a Cadre from up to eight
 * existing parts. For the Cadre, the arguments are first checked and reduced to object pointers,
 * then compared for repeats, and only then is the object created. A refused argument therefore
 * never leaves a half-filled frame behind. The new object goes into a shared reference, which the
 * script value carries.
 */
#include "host/run/frame_builtins.h"

#include <memory>
#include <string>

#include "host/run/call_arguments.h"
#include "host/vm/cadre.h"
#include "host/vm/language_types.h"

namespace qxrun {

namespace {

// The part given for one place: an object of the type, or null for 0.
IVMObject* pPart(const ScriptValue& value, const char* type, size_t position) {
    // Only the integer 0 stands for "no part"; another integer falls through to the type test and
    // is refused. The position counts from 0, and the message adds 1.
    if (const auto* integer = std::get_if<int64_t>(&value); integer != nullptr && *integer == 0)
        return nullptr;
    const auto* object = std::get_if<ScriptObject>(&value);
    if (object == nullptr || object->typeName != type)
        throw ArgumentError("frame: argument " + std::to_string(position + 1) + " must be a " +
                            type + " or 0");
    return object->ref->Get();
}

}  // namespace

std::optional<ScriptValue> CallFrameBuiltin(std::string_view name,
                                            const std::vector<ScriptValue>& arguments) {
    if (name == "box") {
        if (arguments.size() != 4) throw ArgumentError("box takes x1, y1, x2 and y2");
        int32_t n[4] = {};
        for (size_t i = 0; i < 4; ++i) {
            const auto* integer = std::get_if<int64_t>(&arguments[i]);
            if (integer == nullptr) throw ArgumentError("box takes integers");
            // ToWord keeps the 32 bits of a hex value, so 0xFFFFFFFF is stored as -1, and it
            // throws for what does not fit.
            n[i] = ToWord(*integer);
        }
        return ScriptRect{n[0], n[1], n[2], n[3]};
    }
    if (name != "frame") return std::nullopt;
    if (arguments.size() != 8)
        throw ArgumentError(
            "frame takes four Trait sides (top, left, bottom, right) and four "
            "Coin corners (top-left, top-right, bottom-left, bottom-right)");
    // The Cadre's first to fourth sides are left, top, right and bottom.
    static constexpr size_t kSideArgument[4] = {1, 0, 3, 2};
    IVMObject* sides[4] = {};
    IVMObject* corners[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        // Side 0 (left) is read from argument 1 and side 2 (right) from argument 3, while the
        // corners keep the script's order in arguments 4 to 7.
        sides[i] = pPart(arguments[kSideArgument[i]], "Trait", kSideArgument[i]);
        corners[i] = pPart(arguments[4 + i], "Coin", 4 + i);
    }
    // A part belongs to one place of one frame: held twice, it would keep its owner alive.
    for (size_t i = 0; i < 8; ++i) {
        // Sides and corners are compared as one list of eight, where index 5 is corner 1. A null
        // part skips the inner loop, so 0 may be given for several places.
        IVMObject* a = i < 4 ? sides[i] : corners[i - 4];
        for (size_t j = i + 1; j < 8 && a != nullptr; ++j) {
            if (a == (j < 4 ? sides[j] : corners[j - 4]))
                throw ArgumentError("frame: each Trait and Coin can take one place only");
        }
    }
    qxhost::Cadre* cadre = qxhost::Cadre::Create();
    for (int i = 0; i < 4; ++i) {
        if (sides[i] != nullptr) cadre->SetSide(i, sides[i]);
        if (corners[i] != nullptr) cadre->SetCorner(i, corners[i]);
    }
    // The four low bits are set whichever sides were given, also when a side was passed as 0.
    cadre->Record().nVisibleSides = 0xF;
    return ScriptObject{std::make_shared<qxhost::ObjectRef>(static_cast<IVMObject*>(cadre)),
                        "Cadre"};
}

}  // namespace qxrun
