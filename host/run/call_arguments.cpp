/*
 * Turns the arguments of a script call into two forms: a list of VM values, one per argument, and
 * pointers to values laid out as the overload declares. The constructor builds the pointers at
 * once, and Values makes the VM values on demand. The elements pointed at, and the references held
 * on destination images, belong to the CallArguments object, so it has to live until the call is
 * over.
 */
#include "host/run/call_arguments.h"

#include <limits>

#include "host/run/utf_text.h"
#include "vm/protocol/vm_types.h"

namespace qxrun {

// Accepts the signed and the unsigned 32-bit range together: 4294967295 becomes -1 and 2147483648
// becomes -2147483648, while 4294967296 and -2147483649 throw.
int32_t ToWord(int64_t value) {
    if (value < std::numeric_limits<int32_t>::min() ||
        value > static_cast<int64_t>(std::numeric_limits<uint32_t>::max()))
        throw ArgumentError("integer out of 32-bit range: " + std::to_string(value));
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// The branches go by the script value's own kind and not by a declared type, so an integer stays
// an integer even where the overload wants a real. A rectangle matches no branch and leaves the
// record as constructed.
qxhost::VMValue ToVMValue(const ScriptValue& value) {
    qxhost::VMValue out;
    STVMValueRecord* record = out.Record();
    if (const auto* i = std::get_if<int64_t>(&value)) {
        qxhost::SetInt32Value(record, ToWord(*i));
    } else if (const auto* b = std::get_if<bool>(&value)) {
        qxhost::SetBooleanValue(record, *b);
    } else if (const auto* r = std::get_if<double>(&value)) {
        qxhost::SetDoubleValue(record, *r);
    } else if (const auto* t = std::get_if<std::string>(&value)) {
        qxhost::SetTextValue(record, Utf8ToUtf16(*t));
    } else if (const auto* o = std::get_if<ScriptObject>(&value)) {
        qxhost::SetObjectValue(record, o->ref->Get());
    } else if (const auto* buffer = std::get_if<ScriptBuffer>(&value)) {
        if (!qxhost::SetBufferValue(record, buffer->bytes))
            throw ArgumentError("no memory for a buffer of " +
                                std::to_string(buffer->bytes.size()) + " bytes");
    }
    // A window or a font has no VM value here: the module takes them only where they are
    // declared, through the argument array, so their position in the call stays empty.
    return out;
}

CallArguments::CallArguments(std::span<const ScriptValue> arguments,
                             const qxhost::OverloadInfo& overload,
                             const qxhost::ComponentInfo& component,
                             const qxhost::LanguageTypes& types)
    : arguments_(arguments) {
    // types[0] belongs to no argument, so argument i is declared by types[i + 1]. Four types
    // declare three arguments; for a method, argument 0 gets no pointer and arguments 1 and 2 use
    // types[2] and types[3]. Arguments past the declared ones are accepted but appear only in
    // Values.
    const size_t declared = overload.types.empty() ? 0 : overload.types.size() - 1;
    if (arguments.size() < declared) throw ArgumentError("too few arguments for the overload");
    for (size_t i = overload.Method() ? 1 : 0; i < declared; ++i)
        pointers_.push_back(Store(arguments[i], overload.types[i + 1], component, types));
}

std::vector<qxhost::VMValue> CallArguments::Values() const {
    std::vector<qxhost::VMValue> values;
    values.reserve(arguments_.size());
    for (const ScriptValue& argument : arguments_)
        values.push_back(ToVMValue(argument));
    return values;
}

// Puts the value into the container for its declared type and returns the element's address. The
// constructor keeps these addresses, so elements must not move while later arguments are stored. A
// kind that does not fit breaks out of the switch to the throw at the end.
void* CallArguments::Store(const ScriptValue& value, VMTypeWord word,
                           const qxhost::ComponentInfo& component,
                           const qxhost::LanguageTypes& types) {
    const EVMType type = TypeWordType(word);
    const auto* integer = std::get_if<int64_t>(&value);
    const auto* object = std::get_if<ScriptObject>(&value);
    switch (type) {
        case kVMBoolean:
            if (const auto* b = std::get_if<bool>(&value)) return &words_.emplace_back(*b ? 1 : 0);
            break;
        case kVMInt32:
        case kVMInt32Alias:
            if (integer != nullptr) return &words_.emplace_back(ToWord(*integer));
            break;
        case kVMReal8:
        case kVMReal4: {
            // Real parameters also take integers; the integer cases above take no reals, which
            // could lose a fraction.
            double real = 0.0;
            if (const auto* r = std::get_if<double>(&value))
                real = *r;
            else if (integer != nullptr)
                real = static_cast<double>(*integer);
            else
                break;
            // The declared type fixes the width of the element pointed at, a float or a double.
            if (type == kVMReal4) return &floats_.emplace_back(static_cast<float>(real));
            return &reals_.emplace_back(real);
        }
        case kVMAddress:
            if (integer != nullptr)
                return &addresses_.emplace_back(static_cast<intptr_t>(*integer));
            break;
        case kVMText:
        case kVMFileName:
        case kVMText131:
            if (const auto* t = std::get_if<std::string>(&value)) {
                // Both the text and the pointer to it are stored, since the argument is the
                // address of a text pointer.
                const std::u16string& text = texts_.emplace_back(Utf8ToUtf16(*t));
                // An empty text is the null text pointer of an empty VM string.
                return &textPointers_.emplace_back(text.empty() ? nullptr : text.c_str());
            }
            break;
        case kVMValue:
            return values_.emplace_back(ToVMValue(value)).Record();
        case kVMRect:
            if (const auto* box = std::get_if<ScriptRect>(&value))
                return &rects_.emplace_back(STVMRect{box->x1, box->y1, box->x2, box->y2});
            break;
        case kVMObject:
        case kVMStructure:
            if (object != nullptr) return &objects_.emplace_back(object->ref->Get()->pGetObject());
            break;
        case kVMFont:
            if (const auto* font = std::get_if<ScriptFont>(&value)) {
                const std::u16string& face = texts_.emplace_back(Utf8ToUtf16(font->face));
                STVMFontValue& record = fonts_.emplace_back();
                record.pFaceName = face.empty() ? nullptr : face.c_str();
                record.nStyle = font->style;
                record.dSize = font->size;
                record.nAngle = font->angle;
                record.nColour = font->colour;
                record.nCharSet = font->charSet;
                record.nSizeUnit = font->unit;
                record.dScale = font->scale;
                record.dLetterSpacing = font->letterSpacing;
                return &record;
            }
            break;
        case kVMDestination:
            if (object != nullptr) return StoreDestination(*object, types);
            if (const auto* window = std::get_if<ScriptWindow>(&value)) {
                // The control is its own destination; the call holds a reference as for an
                // Image.
                const qxhost::ImageControlRef& held = windows_.emplace_back(window->control);
                // The cast picks the interface before the pointer is stored among those of other
                // types; a base class may lie at another address than the object itself.
                return &objects_.emplace_back(static_cast<IZEPImage*>(held.Get()));
            }
            break;
        case kVMWindow:
            if (const auto* window = std::get_if<ScriptWindow>(&value)) {
                IVMWindow* held = &windowValues_.emplace_back(window->control);
                return &objects_.emplace_back(held);
            }
            break;
        default:
            break;
    }
    throw ArgumentError("cannot pass a " + KindName(value) + " as " +
                        qxhost::DescribeTypeWord(word, component));
}

// The image behind the object, through the type's destination entry or else the object's
// IVMObjectEx slot 41; either way the call holds a reference until it is over. The image is
// reached through the counted-interface view of its first slots (not its dynamic type, which
// the vptr check would report).
__attribute__((no_sanitize("vptr"))) void* CallArguments::StoreDestination(
    const ScriptObject& object, const qxhost::LanguageTypes& types) {
    IVMObject* vmObject = object.ref->Get();
    IVMValueObject* image = nullptr;
    const qxhost::TypeInfo* info = types.Find(object.typeName);
    const STTypeDesc* record = info != nullptr ? info->record : nullptr;
    if (record != nullptr && record->nDestinationCount > 0 && record->pDestinations != nullptr &&
        record->pDestinations[0].pfnGetDestination != nullptr) {
        image =
            reinterpret_cast<IVMValueObject*>(record->pDestinations[0].pfnGetDestination(vmObject));
        // The entry's answer gets its reference here, while the slot's answer below is taken as
        // already counted; each then has one to release.
        if (image != nullptr) image->AddRef();
    } else {
        IVMObjectEx* ex = pLanguageObjectInterfaces(vmObject->pGetObject()).pEx;
        image = reinterpret_cast<IVMValueObject*>(ex->pGetDestination());
    }
    // Thrown before the push, so that the list holds no null for its destructor to call. A null
    // from the type's entry does not fall back to the slot.
    if (image == nullptr) throw ArgumentError("the " + object.typeName + " is not a destination");
    destinations_.objects.push_back(image);
    return &objects_.emplace_back(image);
}

}  // namespace qxrun

namespace qxrun {

// Gives back one reference per entry; an image passed twice is listed twice and released twice.
__attribute__((no_sanitize("vptr"))) CallArguments::HeldReferences::~HeldReferences() {
    for (IVMValueObject* object : objects)
        object->Release();
}

}  // namespace qxrun
