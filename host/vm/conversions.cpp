/*
 * Converts one typed VM value into another in two stages: the source payload is first read into an
 * Operand (number, UTF-16 text or bytes), then the operand is turned into what the destination
 * type needs and written. This way a new source type needs a case in ReadOperand alone, and a new
 * destination a case in Convert. nConversionDepassementExt wraps Convert, clearing the destination
 * around it and stopping exceptions. A result that holds a buffer or heap text must later go to
 * FinConversion with the same destination type.
 */
#include "host/vm/conversions.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "host/vm/vm_host.h"
#include "host/vm/vm_number.h"
#include "platform/win32/kernel.h"
#include "vm/protocol/vm_types.h"

namespace qxhost {

namespace {

using namespace qx::vm;

// A source value as the conversion sees it: a number, a UTF-16 text, or 8-bit text and
// bytes (8-bit texts and buffers convert alike).
struct Operand {
    // Tells which one of the three value members below is meaningful; the others keep their
    // defaults.
    enum class Kind { Number, Text, Bytes };
    Kind kind = Kind::Number;
    VMNumber number;
    std::u16string text;
    std::string bytes;
};

// Goes through memcpy, so the payload may lie at any alignment and may have been stored as another
// type.
template <typename T>
T Read(const void* address) {
    T value;
    std::memcpy(&value, address, sizeof(value));
    return value;
}

template <typename T>
void Write(void* address, const T& value) {
    std::memcpy(address, &value, sizeof(value));
}

// The header lies directly before the first content byte, so a VM string pointer can be used as
// plain data. The pointer must not be null.
const StringBufferHeader* HeaderOf(const void* data) {
    return reinterpret_cast<const StringBufferHeader*>(static_cast<const char*>(data) -
                                                       sizeof(StringBufferHeader));
}

// The content of the string buffer whose pointer is held at `payload`.
std::string BufferContent(const void* payload) {
    const auto* data = static_cast<const char*>(Read<const void*>(payload));
    if (data == nullptr) return {};
    // The length comes from the header and counts bytes, so zeros inside the content are kept. A
    // null pointer and a length of zero or less both read as empty.
    const int32_t bytes = HeaderOf(data)->lengthBytes;
    return bytes > 0 ? std::string(data, static_cast<size_t>(bytes)) : std::string();
}

// Up to `capacity` units of a zero-terminated text held in the payload itself.
template <typename TUnit>
std::basic_string<TUnit> InlineText(const void* payload, size_t capacity) {
    std::basic_string<TUnit> text;
    for (size_t i = 0; i < capacity; ++i) {
        const auto unit = Read<TUnit>(static_cast<const char*>(payload) + i * sizeof(TUnit));
        // A text that fills the field needs no terminator: eight nonzero units with a capacity of
        // 8 give all eight, while a zero in third place gives two.
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

template <typename TUnit>
std::basic_string<TUnit> HeapText(const void* payload) {
    // The payload holds a pointer to the text, not the text itself. It is read up to its first
    // zero; null reads as empty.
    const auto* text = static_cast<const TUnit*>(Read<const void*>(payload));
    return text != nullptr ? std::basic_string<TUnit>(text) : std::basic_string<TUnit>();
}

// Reads an 80-bit two's complement integer stored as five 16-bit words, lowest word first. The
// loop starts at the highest word so that each shift makes room for the next lower one.
Int128 DecimalBits(const void* payload) {
    unsigned __int128 bits = 0;
    for (int i = 4; i >= 0; --i)
        bits = (bits << 16) | Read<uint16_t>(static_cast<const char*>(payload) + 2 * i);
    // Bit 79 is the sign; it is copied into the 48 bits above. Five words of 0xFFFF thus give -1
    // and not 2^80 - 1.
    if ((bits >> 79) & 1) bits |= ~static_cast<unsigned __int128>(0) << 80;
    return static_cast<Int128>(bits);
}

// Fills the operand and returns true, or returns false for a type that cannot be a source. The
// three lambdas set the kind together with its value, so the two cannot disagree.
bool ReadOperand(const void* payload, int32_t type, Operand& out) {
    auto number = [&out](VMNumber value) {
        out.kind = Operand::Kind::Number;
        out.number = value;
        return true;
    };
    auto text = [&out](std::u16string value) {
        out.kind = Operand::Kind::Text;
        out.text = std::move(value);
        return true;
    };
    auto bytes = [&out](std::string value) {
        out.kind = Operand::Kind::Bytes;
        out.bytes = std::move(value);
        return true;
    };
    switch (type) {
        case kVMBoolean:
            // Any nonzero word counts as true and becomes exactly 1, so a stored -1 converts to
            // the number 1.
            return number(VMNumber::FromInteger(Read<int32_t>(payload) != 0 ? 1 : 0));
        case kVMUInt8:
            return number(VMNumber::FromInteger(Read<uint8_t>(payload)));
        case kVMUInt16:
            return number(VMNumber::FromInteger(Read<uint16_t>(payload)));
        case kVMUInt32:
            return number(VMNumber::FromInteger(Read<uint32_t>(payload)));
        case kVMUInt64:
            return number(VMNumber::FromInteger(Read<uint64_t>(payload)));
        case kVMInt8:
            return number(VMNumber::FromInteger(Read<int8_t>(payload)));
        case kVMInt16:
            return number(VMNumber::FromInteger(Read<int16_t>(payload)));
        case kVMInt32:
        case kVMInt32Alias:
        case kVMAddress:
            // Addresses share the signed 32-bit path: a payload of 0xFFFFFFFF reads as -1.
            return number(VMNumber::FromInteger(Read<int32_t>(payload)));
        case kVMInt64:
            return number(VMNumber::FromInteger(Read<int64_t>(payload)));
        case kVMDecimal:
            return number(VMNumber::FromDecimal(DecimalBits(payload)));
        case kVMReal4:
            return number(VMNumber::FromReal(Read<float>(payload), true));
        case kVMReal8:
            return number(VMNumber::FromReal(Read<double>(payload)));
        case kVMString:
        case kVMString148:
        case kVMString149: {
            const std::string content = BufferContent(payload);
            // The header counts bytes, so the units are half of that. An odd last byte is dropped:
            // 5 bytes give 2 units, and the copy below takes 4 bytes.
            std::u16string units(content.size() / 2, u'\0');
            std::memcpy(units.data(), content.data(), units.size() * 2);
            return text(std::move(units));
        }
        case kVMShortText:
            return text(InlineText<char16_t>(payload, 8));
        case kVMDigitText:
            return text(InlineText<char16_t>(payload, 9));
        case kVMWideChar:
            return text(InlineText<char16_t>(payload, 1));
        case kVMWideHeapText:
            return text(HeapText<char16_t>(payload));
        case kVMAnsiChar:
            return bytes(InlineText<char>(payload, 1));
        case kVMAnsiShortText:
            return bytes(InlineText<char>(payload, 8));
        case kVMAnsiDigitText:
            return bytes(InlineText<char>(payload, 9));
        case kVMAnsiHeapText:
            return bytes(HeapText<char>(payload));
        case kVMAnsiString:
        case kVMBuffer:
        case kVMBlob32:
            return bytes(BufferContent(payload));
        default:
            return false;
    }
}

UINT CodePageOf(const void* context) {
    if (context != nullptr) {
        const auto* given = static_cast<const STConversionContext*>(context);
        // The size is checked before the code page is trusted to be there, so a shorter context
        // falls back to the locale. A code page of 0 means none was given and falls back too.
        if (given->nSize >= sizeof(STConversionContext) && given->nCodePage != 0) {
            return given->nCodePage;
        }
    }
    return Vm().LocaleService().nGetCodePage();
}

bool Decode(const std::string& bytes, UINT codePage, std::u16string& out) {
    out.clear();
    // Empty text is answered here because the API treats a source length of zero as an error,
    // which would turn a valid empty string into a failure.
    if (bytes.empty()) return true;
    const int size = static_cast<int>(bytes.size());
    // The first call measures and the second fills. The length is passed explicitly, so no
    // terminator is needed or counted and zeros inside the text go through.
    const int units = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    if (units <= 0) return false;
    out.resize(static_cast<size_t>(units));
    return MultiByteToWideChar(codePage, 0, bytes.data(), size, out.data(), units) == units;
}

// The mirror of Decode, with the same early answer for empty text and the same measure-then-fill
// pair of calls.
bool Encode(const std::u16string& text, UINT codePage, std::string& out) {
    out.clear();
    if (text.empty()) return true;
    const int size = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    out.resize(static_cast<size_t>(bytes));
    return WideCharToMultiByte(codePage, 0, text.data(), size, out.data(), bytes, nullptr,
                               nullptr) == bytes;
}

int32_t AsNumber(const Operand& operand, VMNumber& out) {
    if (operand.kind == Operand::Kind::Number) {
        out = operand.number;
        return kConversionExact;
    }
    // Numbers are ASCII in every code page the VM knows.
    const std::u16string text = operand.kind == Operand::Kind::Text
                                    ? operand.text
                                    : std::u16string(operand.bytes.begin(), operand.bytes.end());
    // Any parse result other than Ok is reported as not a number.
    return ParseNumber(text, out) == ParseResult::Ok ? kConversionExact : kConversionNotANumber;
}

// Text passes through unchanged and numbers are formatted, so the code page matters for bytes
// alone. A failed decoding answers unsupported.
int32_t AsText(const Operand& operand, UINT codePage, std::u16string& out) {
    switch (operand.kind) {
        case Operand::Kind::Number:
            out = FormatNumber(operand.number);
            return kConversionExact;
        case Operand::Kind::Text:
            out = operand.text;
            return kConversionExact;
        case Operand::Kind::Bytes:
            return Decode(operand.bytes, codePage, out) ? kConversionExact : kConversionUnsupported;
    }
    return kConversionUnsupported;
}

int32_t AsBytes(const Operand& operand, UINT codePage, std::string& out) {
    switch (operand.kind) {
        case Operand::Kind::Number: {
            const std::u16string text = FormatNumber(operand.number);
            // The number's text is narrowed unit by unit, which relies on it being ASCII; the code
            // page plays no part.
            out.assign(text.begin(), text.end());
            return kConversionExact;
        }
        case Operand::Kind::Text:
            return Encode(operand.text, codePage, out) ? kConversionExact : kConversionUnsupported;
        case Operand::Kind::Bytes:
            out = operand.bytes;
            return kConversionExact;
    }
    return kConversionUnsupported;
}

// ---- Destinations ----

template <typename T>
int32_t WriteInteger(const VMNumber& number, void* destination) {
    // A 128-bit middle value holds the full range of both int64 and uint64, so one check below
    // serves signed and unsigned targets alike.
    Int128 value = 0;
    bool dropped = false;
    if (!TruncateToInteger(number, value, dropped)) {
        return std::isnan(number.real) ? kConversionNotANumber : kConversionOverflow;
    }
    // The range is tested after truncation. For uint8_t, 255.9 becomes 255, fits and answers
    // rounded, while 256 and -1 answer overflow and write nothing.
    if (value < static_cast<Int128>(std::numeric_limits<T>::min()) ||
        value > static_cast<Int128>(std::numeric_limits<T>::max())) {
        return kConversionOverflow;
    }
    Write(destination, static_cast<T>(value));
    return dropped ? kConversionRounded : kConversionExact;
}

int32_t WriteBoolean(const VMNumber& number, void* destination) {
    // NaN has to be caught first, since NaN != 0.0 is true and would be stored as a set boolean.
    if (number.kind == VMNumber::Kind::Real && std::isnan(number.real)) {
        return kConversionNotANumber;
    }
    // The value is tested without truncation, so a real of 0.5 gives 1 here although WriteInteger
    // would store 0.
    const bool set = number.kind == VMNumber::Kind::Real ? number.real != 0.0 : number.integer != 0;
    Write<int32_t>(destination, set ? 1 : 0);
    return kConversionExact;
}

int32_t WriteDecimal(const VMNumber& number, void* destination) {
    Int128 millionths = 0;
    bool dropped = false;
    if (!ToMillionths(number, millionths, dropped)) {
        return std::isnan(number.real) ? kConversionNotANumber : kConversionOverflow;
    }
    // The unsigned copy keeps the two's complement bits and makes the shifts plain. The words go
    // out lowest first, the layout DecimalBits reads: 1.5 is 1500000 millionths, 0x16E360, stored
    // as 0xE360, 0x0016 and three zeros.
    auto bits = static_cast<unsigned __int128>(millionths);
    for (int i = 0; i < 5; ++i) {
        Write(static_cast<char*>(destination) + 2 * i, static_cast<uint16_t>(bits & 0xFFFF));
        bits >>= 16;
    }
    return dropped ? kConversionRounded : kConversionExact;
}

int32_t WriteReal4(const VMNumber& number, void* destination) {
    const double value = ToDouble(number);
    // Checked before the cast, because narrowing a finite double beyond the float range is
    // undefined. Infinities and NaN have float forms and pass.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return kConversionOverflow;
    Write(destination, static_cast<float>(value));
    return kConversionExact;
}

// A new buffer of the VM's allocator holding `bytes`; null for none.
int32_t WriteBuffer(const void* content, size_t bytes, void* destination) {
    // Empty content is represented by a null pointer, which BufferContent reads as empty and
    // ReleaseBuffer ignores, so no allocation is made for it.
    if (bytes == 0) {
        Write<void*>(destination, nullptr);
        return kConversionExact;
    }
    // Lengths are int32_t in both the allocator call and the header, so a larger size must be
    // refused before the casts below.
    if (bytes > static_cast<size_t>(INT32_MAX - 2)) return kConversionOverflow;
    void* data = nullptr;
    if (Vm().Allocator().nAllocate(&data, static_cast<int32_t>(bytes), 0) != 0) {
        return kConversionNoMemory;
    }
    std::memcpy(data, content, bytes);
    // The length must be stored as well as the bytes: readers such as BufferContent take the size
    // from the header and do not look for a terminator.
    StringAllocator::Header(data)->lengthBytes = static_cast<int32_t>(bytes);
    Write(destination, data);
    return kConversionExact;
}

// A malloc'd zero-terminated copy; null for an empty text.
template <typename TUnit>
int32_t WriteHeapText(const std::basic_string<TUnit>& text, void* destination) {
    TUnit* copy = nullptr;
    if (!text.empty()) {
        copy = static_cast<TUnit*>(std::malloc((text.size() + 1) * sizeof(TUnit)));
        if (copy == nullptr) return kConversionNoMemory;
        // The extra unit copies the terminator, which is all that marks the end of a heap text.
        std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(TUnit));
    }
    Write(destination, copy);
    return kConversionExact;
}

// Returns a conversion code and writes the destination last, once every earlier step has
// succeeded. Unknown source types are refused before the code page is looked up.
int32_t Convert(const void* source, int32_t sourceType, void* destination, int32_t destinationType,
                void* context) {
    Operand operand;
    if (!ReadOperand(source, sourceType, operand)) return kConversionUnsupported;
    const UINT codePage = CodePageOf(context);
    VMNumber number;
    std::u16string text;
    std::string bytes;
    int32_t code = kConversionExact;
    // Shared path of the numeric destinations: the writer runs only when the operand gave a
    // number, otherwise the parse code is returned and nothing is written.
    auto numeric = [&](auto write) {
        if ((code = AsNumber(operand, number)) != kConversionExact) return code;
        return write(number, destination);
    };
    switch (destinationType) {
        case kVMBoolean:
            return numeric(WriteBoolean);
        case kVMUInt8:
            return numeric(WriteInteger<uint8_t>);
        case kVMUInt16:
            return numeric(WriteInteger<uint16_t>);
        case kVMUInt32:
            return numeric(WriteInteger<uint32_t>);
        case kVMUInt64:
            return numeric(WriteInteger<uint64_t>);
        case kVMInt8:
            return numeric(WriteInteger<int8_t>);
        case kVMInt16:
            return numeric(WriteInteger<int16_t>);
        case kVMInt32:
        case kVMInt32Alias:
        // The address target has the signed 32-bit range, so 3000000000 answers overflow.
        case kVMAddress:
            return numeric(WriteInteger<int32_t>);
        case kVMInt64:
            return numeric(WriteInteger<int64_t>);
        case kVMDecimal:
            return numeric(WriteDecimal);
        case kVMReal4:
            return numeric(WriteReal4);
        case kVMReal8:
            return numeric([](const VMNumber& n, void* out) {
                Write(out, ToDouble(n));
                return kConversionExact;
            });
        case kVMString:
        case kVMString148:
        case kVMString149:
            // The UTF-16 strings differ here by type code alone; the three share one buffer
            // layout.
            if ((code = AsText(operand, codePage, text)) != kConversionExact) return code;
            return WriteBuffer(text.data(), text.size() * sizeof(char16_t), destination);
        case kVMWideHeapText:
            if ((code = AsText(operand, codePage, text)) != kConversionExact) return code;
            return WriteHeapText(text, destination);
        case kVMAnsiString:
        case kVMBuffer:
            if ((code = AsBytes(operand, codePage, bytes)) != kConversionExact) return code;
            return WriteBuffer(bytes.data(), bytes.size(), destination);
        case kVMAnsiHeapText:
            if ((code = AsBytes(operand, codePage, bytes)) != kConversionExact) return code;
            return WriteHeapText(bytes, destination);
        default:
            return kConversionUnsupported;
    }
}

void ReleaseBuffer(void* data) {
    if (data == nullptr) return;
    auto* header = static_cast<StringBufferHeader*>(
        static_cast<void*>(static_cast<char*>(data) - sizeof(StringBufferHeader)));
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // With a count of 2 the buffer stays for its other holder. The decrement is atomic so that
    // holders on different threads cannot both miss the last release.
    if (std::atomic_ref<int32_t>(header->referenceCount).fetch_sub(1) == 1) {
        Vm().Allocator().Free(data);
    }
}

}  // namespace

}  // namespace qxhost

// The mode changes nothing here: in-place conversions and text reads convert alike.
int32_t nConversionDepassementExt(const void* source, int32_t sourceType, void* destination,
                                  int32_t destinationType, int32_t /*mode*/, void* context) {
    if (destination == nullptr) return qx::vm::kConversionBadArgument;
    // The whole conversion buffer is cleared whatever the type, so the caller must provide
    // kConversionBufferBytes even for a one-byte result. After a bad source the destination is
    // then already empty.
    std::memset(destination, 0, qx::vm::kConversionBufferBytes);
    if (source == nullptr) return qx::vm::kConversionBadArgument;
    try {
        const int32_t code =
            qxhost::Convert(source, sourceType, destination, destinationType, context);
        // Codes below kConversionFirstError leave a usable result in place. From there on the
        // buffer is cleared again, so FinConversion on a failed result finds a null pointer.
        if (code >= qx::vm::kConversionFirstError) {
            std::memset(destination, 0, qx::vm::kConversionBufferBytes);
        }
        return code;
    } catch (...) {
        // Exceptions must not cross the C interface; whatever was thrown, the caller sees an empty
        // destination and the no-memory code.
        std::memset(destination, 0, qx::vm::kConversionBufferBytes);
        return qx::vm::kConversionNoMemory;
    }
}

// Releases what a conversion left in the destination. The type must be the one given to the
// conversion, because it decides between a reference-counted buffer and a malloc'd text; mixing
// them up would hand the pointer to the wrong allocator.
int32_t FinConversion(void* destination, int32_t destinationType) {
    if (destination == nullptr) return 0;
    // Read as a pointer before the type is known; the value is used just in the cases that own
    // memory.
    void* held = qxhost::Read<void*>(destination);
    switch (destinationType) {
        case kVMString:
        case kVMString148:
        case kVMString149:
        case kVMAnsiString:
        case kVMBuffer:
            qxhost::ReleaseBuffer(held);
            break;
        case kVMAnsiHeapText:
        case kVMWideHeapText:
            std::free(held);
            break;
        default:
            break;
    }
    // Clearing the pointer makes a second call harmless: it finds null and frees nothing.
    std::memset(destination, 0, qx::vm::kConversionBufferBytes);
    return 0;
}
