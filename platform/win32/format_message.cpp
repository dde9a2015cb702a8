// FormatMessageW over patterns given as text or taken from the stand-in's system texts.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/kernel.h"
#include "platform/win32/system_messages.h"

namespace {

// Says how one argument is fetched: each value but Unnamed matches one va_arg type. Unnamed marks
// an index that no insert refers to.
enum class ArgType { Unnamed, Int32, Int64, Pointer, Double };

// Kept apart from the printf letter because a size prefix can change what a letter means: "s" is
// wide but "hs" is narrow, and "S" is narrow but "ls" is wide.
enum class Conversion {
    WideText,
    NarrowText,
    WideChar,
    NarrowChar,
    Signed,
    Unsigned,
    Address,
    Floating
};

// One "%n!format!" insert, parsed.
struct Insert {
    // Index of the first argument the insert uses, counted from 1. In a Piece, 0 marks literal
    // text instead of an insert.
    int number = 0;
    std::string flags;
    // A star takes its value from the argument list ahead of the value itself, so "%1!*.*s!" reads
    // the width from argument 1, the precision from 2 and the text from 3.
    bool widthStar = false;
    // -1 means no width was written; Pad and the number path both treat a negative width as
    // absent.
    int width = -1;
    bool precisionStar = false;
    // -1 means no precision, which is not the same as 0: ".0s" prints no characters, while a
    // missing precision prints up to the terminator.
    int precision = -1;
    bool wide64 = false;    // I64, ll, or pointer-sized I
    bool shortInt = false;  // h before an integer conversion
    char letter = 's';      // the printf conversion letter
    Conversion conversion = Conversion::WideText;

    // Both the argument reader and the check in InsertFormatter::Format rely on this mapping, so a
    // new conversion has to give the type that va_arg must fetch.
    ArgType ValueType() const {
        switch (conversion) {
            case Conversion::WideText:
            case Conversion::NarrowText:
            case Conversion::Address:
                return ArgType::Pointer;
            case Conversion::Floating:
                return ArgType::Double;
            case Conversion::Signed:
            case Conversion::Unsigned:
                return wide64 ? ArgType::Int64 : ArgType::Int32;
            // The two character conversions land here, because a character passed through "..." is
            // promoted to int.
            default:
                return ArgType::Int32;
        }
    }
};

// Holds either text or an insert, never both: the reader looks at insert.number first and ignores
// the other half.
struct Piece {
    std::u16string literal;  // text, when insert.number is 0
    Insert insert;
};

// The pattern cut into literal runs and inserts, up to its end or "%0".
struct ParsedPattern {
    std::vector<Piece> pieces;
    bool valid = true;

    // Joins neighbouring text into one piece and starts a new one only at the beginning or after
    // an insert, so "a%%b" ends up as the single literal "a%b".
    void AddText(const std::u16string& text) {
        if (pieces.empty() || pieces.back().insert.number != 0) pieces.emplace_back();
        pieces.back().literal += text;
    }
};

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Reads a printf format such as "-08.3I64d" or "*.*s" from `spec`.
bool ParseFormat(const std::u16string& spec, Insert& insert) {
    size_t i = 0;
    // The flags are taken first, so a leading 0 is always a flag: "08d" gives flag "0" and width
    // 8.
    while (i < spec.size() &&
           std::u16string_view(u"-+ #0").find(spec[i]) != std::u16string_view::npos) {
        insert.flags += static_cast<char>(spec[i++]);
    }
    // Shared by width and precision. It leaves `value` alone when neither a star nor a digit
    // follows, so the caller's default stands.
    auto readNumber = [&](bool& star, int& value) {
        if (i < spec.size() && spec[i] == u'*') {
            star = true;
            ++i;
            return;
        }
        if (i < spec.size() && IsDigit(spec[i])) {
            // Drops the -1 default before digits are added; starting from it would give wrong
            // numbers.
            value = 0;
            while (i < spec.size() && IsDigit(spec[i])) {
                if (value > 100000) return;  // absurd widths are refused below
                value = value * 10 + (spec[i++] - u'0');
            }
        }
    };
    readNumber(insert.widthStar, insert.width);
    if (insert.width > 100000) return false;
    if (i < spec.size() && spec[i] == u'.') {
        ++i;
        // A dot with no digits after it means precision 0, as in printf, so ".f" rounds to a whole
        // number.
        insert.precision = 0;
        readNumber(insert.precisionStar, insert.precision);
        if (insert.precision > 100000) return false;
    }
    bool narrow = false;
    bool wide = false;
    const std::u16string_view rest = std::u16string_view(spec).substr(i);
    // The longer prefixes are tested before the bare "I", which would otherwise match "I64" and
    // "I32" and leave their digits behind to be refused as conversion letters.
    if (rest.starts_with(u"I64") || rest.starts_with(u"ll")) {
        insert.wide64 = true;
        i += rest.starts_with(u"I64") ? 3 : 2;
    } else if (rest.starts_with(u"I32")) {
        i += 3;
    } else if (rest.starts_with(u"I")) {
        // The bare "I" follows the pointer size: "Id" reads 64 bits in a 64-bit build and 32 bits
        // in a 32-bit one.
        insert.wide64 = sizeof(void*) == 8;
        ++i;
    } else if (rest.starts_with(u"h")) {
        narrow = true;
        insert.shortInt = true;
        ++i;
    } else if (rest.starts_with(u"l") || rest.starts_with(u"w")) {
        wide = true;  // "l" alone is 32-bit, as long is on the real system
        ++i;
    }
    // Exactly one character, the conversion letter, must remain. This refuses an empty format
    // ("%1!!"), a missing letter ("%1!08!") and trailing text ("%1!dx!").
    if (i + 1 != spec.size()) return false;
    const char16_t letter = spec[i];
    insert.letter = static_cast<char>(letter);
    switch (letter) {
        case u's':
            insert.conversion = narrow ? Conversion::NarrowText : Conversion::WideText;
            // With text and characters the "h" has already chosen the narrow form, so it must not
            // remain as an integer size.
            insert.shortInt = false;
            break;
        case u'S':
            insert.conversion = wide ? Conversion::WideText : Conversion::NarrowText;
            insert.shortInt = false;
            break;
        case u'c':
            insert.conversion = narrow ? Conversion::NarrowChar : Conversion::WideChar;
            insert.shortInt = false;
            break;
        case u'C':
            insert.conversion = wide ? Conversion::WideChar : Conversion::NarrowChar;
            insert.shortInt = false;
            break;
        case u'd':
        case u'i':
            insert.conversion = Conversion::Signed;
            break;
        case u'u':
        case u'x':
        case u'X':
        case u'o':
            insert.conversion = Conversion::Unsigned;
            break;
        case u'p':
            insert.conversion = Conversion::Address;
            break;
        case u'f':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
            // An integer size has no meaning for a double, so "I64f" and "hf" make the whole
            // pattern invalid.
            if (insert.wide64 || insert.shortInt) return false;
            insert.conversion = Conversion::Floating;
            break;
        default:
            return false;
    }
    return true;
}

// Cuts the pattern into pieces. Regular line breaks become CR LF, or spaces when the caller
// asked for no line breaks; the escapes give their character.
ParsedPattern ParsePattern(const WCHAR* pattern, bool ignoreInserts, bool noLineBreaks) {
    ParsedPattern parsed;
    const WCHAR* p = pattern;
    while (*p != u'\0') {
        const char16_t c = *p;
        if (c == u'\r' || c == u'\n') {
            // CR LF is swallowed as one break, while a lone CR or a lone LF counts as a break too.
            // Reading p[1] stays inside the string because *p is not the terminator.
            p += (c == u'\r' && p[1] == u'\n') ? 2 : 1;
            parsed.AddText(noLineBreaks ? u" " : u"\r\n");
            continue;
        }
        if (c != u'%') {
            parsed.AddText(std::u16string(1, c));
            ++p;
            continue;
        }
        const char16_t next = p[1];
        if (next == u'\0') break;  // a lone '%' at the end gives nothing
        if (next == u'0') break;   // "%0" ends the message without a line break
        if (IsDigit(next)) {
            const WCHAR* start = p;
            int number = next - u'0';
            p += 2;
            // At most two digits belong to the number: "%123" is insert 12 followed by the text
            // "3". Numbers therefore run from 1 to 99, since "%0" has already ended the loop.
            if (IsDigit(*p)) number = number * 10 + (*p++ - u'0');
            // The insert is copied as written. A "!format!" after it needs no handling here, as
            // the loop goes on to copy it as ordinary characters. The other escapes are still
            // expanded in this mode.
            if (ignoreInserts) {
                parsed.AddText(std::u16string(start, p));
                continue;
            }
            Piece piece;
            piece.insert.number = number;
            if (*p == u'!') {
                // Looks for the closing '!' and stops at the terminator, so an unclosed format is
                // reported as invalid instead of being read past the end.
                const WCHAR* close = p + 1;
                while (*close != u'\0' && *close != u'!')
                    ++close;
                if (*close != u'!' || !ParseFormat(std::u16string(p + 1, close), piece.insert)) {
                    parsed.valid = false;
                    return parsed;
                }
                p = close + 1;
            }
            parsed.pieces.push_back(std::move(piece));
            continue;
        }
        // Steps over the '%' and its character together, so the second '%' of "%%" cannot start
        // another escape. "%n" gives CR LF even when ordinary line breaks become spaces.
        p += 2;
        switch (next) {
            case u'n':
                parsed.AddText(u"\r\n");
                break;
            case u'r':
                parsed.AddText(u"\r");
                break;
            case u't':
                parsed.AddText(u"\t");
                break;
            default:  // "%%", "%.", "%!", "% " and any other character stand for themselves
                parsed.AddText(std::u16string(1, next));
                break;
        }
    }
    return parsed;
}

// Integers and pointers travel in `bits`, doubles in `real`. The type stays Unnamed for values
// taken from an argument array.
struct Argument {
    ArgType type = ArgType::Unnamed;
    unsigned long long bits = 0;
    double real = 0.0;
};

// The argument types in index order: each takes the type of the first insert that names it.
std::vector<ArgType> ArgumentTypes(const ParsedPattern& parsed) {
    std::vector<ArgType> types(1, ArgType::Unnamed);  // index 0 unused
    auto name = [&](int index, ArgType type) {
        // Grows the table to the highest index used and leaves gaps Unnamed: "%1 %3" gives four
        // entries, with index 2 unnamed.
        if (static_cast<int>(types.size()) <= index) types.resize(index + 1, ArgType::Unnamed);
        // Later inserts cannot change the type. In a va_list a second insert that wants another
        // type for the same index is refused in InsertFormatter::Format.
        if (types[index] == ArgType::Unnamed) types[index] = type;
    };
    for (const auto& piece : parsed.pieces) {
        const Insert& insert = piece.insert;
        if (insert.number == 0) continue;
        // Stars use up indexes before the value does. InsertFormatter::Format advances in the same
        // order, and the two must stay in step or values would be read under the wrong type.
        int index = insert.number;
        if (insert.widthStar) name(index++, ArgType::Int32);
        if (insert.precisionStar) name(index++, ArgType::Int32);
        name(index, insert.ValueType());
    }
    return types;
}

// A va_list can only be walked in order, so every argument up to the last one named is read,
// each as its type; an index no insert names is read as a pointer-sized value.
std::vector<Argument> ReadArgumentList(const std::vector<ArgType>& types, va_list* list) {
    std::vector<Argument> arguments(types.size());
    for (size_t i = 1; i < types.size(); ++i) {
        Argument& argument = arguments[i];
        argument.type = types[i];
        switch (types[i]) {
            case ArgType::Int32:
                // Goes through long long so that a negative int keeps its sign in the 64-bit
                // field; a starred width of -10 is still -10 when cast back.
                argument.bits =
                    static_cast<unsigned long long>(static_cast<long long>(va_arg(*list, int)));
                break;
            case ArgType::Int64:
                argument.bits = va_arg(*list, unsigned long long);
                break;
            case ArgType::Double:
                argument.real = va_arg(*list, double);
                break;
            default:
                argument.bits = reinterpret_cast<uintptr_t>(va_arg(*list, void*));
                break;
        }
    }
    return arguments;
}

// An argument array holds one DWORD_PTR per argument, whatever the insert makes of it.
std::vector<Argument> ReadArgumentArray(const std::vector<ArgType>& types, const DWORD_PTR* array) {
    // Sized like the type table, so an insert's index works directly; slot 0 stays empty.
    std::vector<Argument> arguments(types.size());
    for (size_t i = 1; i < types.size(); ++i) {
        // An array can be entered at any position, so unlike a va_list the gaps need not be read.
        if (types[i] == ArgType::Unnamed) continue;
        // Insert numbers start at 1 and the array at 0, so insert 1 takes array[0].
        arguments[i].bits = array[i - 1];
        // Nothing is converted: a double is expected as its raw bit pattern in the slot. Both
        // views are filled because the insert decides later which one it uses.
        arguments[i].real = std::bit_cast<double>(static_cast<unsigned long long>(array[i - 1]));
    }
    return arguments;
}

std::u16string Widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// Measures first and prints second, so the text can have any length. The format must agree with
// the promoted type of `values`, since snprintf cannot check it.
template <typename... Values>
bool PrintNumber(std::string& out, const std::string& format, Values... values) {
    const int length = std::snprintf(nullptr, 0, format.c_str(), values...);
    if (length < 0) return false;
    // The extra byte is for the terminator snprintf writes; the resize below drops it again.
    out.assign(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), values...);
    out.resize(static_cast<size_t>(length));
    return true;
}

std::u16string NarrowToWide(const char* text, size_t length) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (length == 0) return {};
    // The first call only counts the UTF-16 units. As the length is given explicitly, no
    // terminator is counted or written. A failed conversion gives an empty string.
    const int units = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    std::u16string wide(static_cast<size_t>(units > 0 ? units : 0), u'\0');
    if (units > 0) {
        MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.data(), units);
    }
    return wide;
}

// Pads a text to `width`, on the left unless the format asks for left alignment.
std::u16string Pad(std::u16string text, int width, bool leftAlign) {
    // Only ever lengthens: text already at or over the width is returned whole. The width counts
    // UTF-16 units, so "ab" at width 5 gets three spaces.
    if (width > 0 && text.size() < static_cast<size_t>(width)) {
        const std::u16string fill(static_cast<size_t>(width) - text.size(), u' ');
        text = leftAlign ? text + fill : fill + text;
    }
    return text;
}

// Turns one parsed insert into text, using arguments that have already been read. It keeps only a
// reference to them, so the vector must outlive it.
class InsertFormatter {
public:
    // `typed` is true for va_list arguments, whose types are known, and false for an array, whose
    // slots carry no type.
    InsertFormatter(const std::vector<Argument>& arguments, bool typed)
        : arguments_(arguments), typed_(typed) {}

    // Appends the insert to `out`, or returns false if the value's type does not fit, a size is
    // too large or printing fails. Text added by earlier inserts stays in `out`, so the caller
    // must discard it on failure.
    bool Format(const Insert& insert, std::u16string& out) const {
        int index = insert.number;
        std::string flags = insert.flags;
        int width = insert.width;
        int precision = insert.precision;
        if (insert.widthStar) {
            width = static_cast<int>(static_cast<long long>(arguments_[index++].bits));
            // As in printf, a negative starred width means left alignment at the positive width:
            // -8 acts like "-8".
            if (width < 0) {
                flags += '-';
                // INT32_MIN has no positive counterpart in an int, and negating it would overflow.
                width = width == INT32_MIN ? 0 : -width;
            }
        }
        if (insert.precisionStar) {
            precision = static_cast<int>(static_cast<long long>(arguments_[index++].bits));
            // A negative starred precision counts as none given, which is printf's rule.
            if (precision < 0) precision = -1;
        }
        // ParseFormat limits only the sizes written in the pattern; starred ones are known only
        // here.
        if (width > 100000 || precision > 100000) return false;
        const Argument& value = arguments_[index];
        // A va_list argument read as a number is never followed as a pointer, nor the reverse.
        if (typed_ && value.type != insert.ValueType()) return false;
        const bool leftAlign = flags.find('-') != std::string::npos;

        switch (insert.conversion) {
            case Conversion::WideText: {
                const auto* text = reinterpret_cast<const WCHAR*>(value.bits);
                std::u16string chars;
                if (text == nullptr) {
                    chars = u"(null)";
                } else {
                    size_t length = 0;
                    // The precision is tested before the character is read, so text with a
                    // precision needs no terminator: with ".3s" only three characters are touched.
                    while ((precision < 0 || length < static_cast<size_t>(precision)) &&
                           text[length] != u'\0') {
                        ++length;
                    }
                    chars.assign(text, length);
                }
                out += Pad(std::move(chars), width, leftAlign);
                return true;
            }
            case Conversion::NarrowText: {
                const auto* text = reinterpret_cast<const char*>(value.bits);
                std::u16string chars = u"(null)";
                if (text != nullptr) {
                    size_t length = 0;
                    while ((precision < 0 || length < static_cast<size_t>(precision)) &&
                           text[length] != '\0') {
                        ++length;
                    }
                    // Precision counted bytes up to here, but the width below counts UTF-16 units,
                    // since the padding follows the conversion.
                    chars = NarrowToWide(text, length);
                }
                out += Pad(std::move(chars), width, leftAlign);
                return true;
            }
            case Conversion::WideChar:
                // A zero character still gives one unit, so the result may hold a NUL in the
                // middle; the returned length counts it.
                out += Pad(std::u16string(1, static_cast<char16_t>(value.bits)), width, leftAlign);
                return true;
            case Conversion::NarrowChar: {
                const char byte = static_cast<char>(value.bits);
                out += Pad(byte == '\0' ? std::u16string(1, u'\0') : NarrowToWide(&byte, 1), width,
                           leftAlign);
                return true;
            }
            default:
                break;
        }

        // Rebuilds a standard printf format from the parsed parts: "-08.3I64d" becomes
        // "%-08.3lld". The stars are already plain numbers by now.
        std::string format = "%" + flags;
        if (width >= 0) format += std::to_string(width);
        if (precision >= 0) format += "." + std::to_string(precision);
        std::string text;
        bool printed = false;
        switch (insert.conversion) {
            case Conversion::Address:
                // Pointers print as the real system prints them: all hex digits, upper case.
                if (!PrintNumber(text, "%0" + std::to_string(sizeof(void*) * 2) + "llX",
                                 static_cast<unsigned long long>(value.bits))) {
                    return false;
                }
                // Flags other than left alignment, and the precision, play no part in a pointer;
                // the width adds spaces around the fixed digits.
                out += Pad(Widen(text), width, leftAlign);
                return true;
            case Conversion::Floating:
                printed = PrintNumber(text, format + insert.letter, value.real);
                break;
            case Conversion::Signed:
                if (insert.wide64) {
                    printed = PrintNumber(text, format + "ll" + insert.letter,
                                          static_cast<long long>(value.bits));
                } else {
                    // Keeps the low 32 bits, so an array slot of 0xFFFFFFFF prints as -1 with "d".
                    // With "h", printf narrows further to a short: 70000 prints as 4464.
                    printed =
                        PrintNumber(text, format + (insert.shortInt ? "h" : "") + insert.letter,
                                    static_cast<int>(static_cast<uint32_t>(value.bits)));
                }
                break;
            case Conversion::Unsigned:
                if (insert.wide64) {
                    printed = PrintNumber(text, format + "ll" + insert.letter,
                                          static_cast<unsigned long long>(value.bits));
                } else {
                    printed =
                        PrintNumber(text, format + (insert.shortInt ? "h" : "") + insert.letter,
                                    static_cast<unsigned int>(value.bits));
                }
                break;
            default:
                break;
        }
        if (!printed) return false;
        out += Widen(text);
        return true;
    }

private:
    const std::vector<Argument>& arguments_;
    bool typed_;
};

// Lets an error path set the last error and return 0 in one statement.
DWORD Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

}  // namespace

DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD /*languageId*/,
                            LPWSTR buffer, DWORD size, va_list* arguments) {
    // With this flag `buffer` is really the address of a pointer that receives the block, which
    // explains the cast below.
    const bool allocate = (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0;
    if (buffer == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    LPWSTR* allocated = reinterpret_cast<LPWSTR*>(buffer);
    // Cleared before any later check can fail, so the caller's pointer is null on every failure
    // from here on.
    if (allocate) *allocated = nullptr;

    const WCHAR* pattern = nullptr;
    if ((flags & FORMAT_MESSAGE_FROM_STRING) != 0) {
        pattern = static_cast<const WCHAR*>(source);
        if (pattern == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    } else if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) != 0) {
        // Message tables of other modules do not exist here; the system's texts still answer.
        pattern = qx::platform::SystemMessageText(messageId);
        if (pattern == nullptr) return Fail(ERROR_MR_MID_NOT_FOUND);
    } else if ((flags & FORMAT_MESSAGE_FROM_HMODULE) != 0) {
        return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
    } else {
        return Fail(ERROR_INVALID_PARAMETER);
    }

    // Only the two uses the module makes of the width: none, and "no line breaks". Wrapping
    // at a given width is not offered.
    const DWORD width = flags & FORMAT_MESSAGE_MAX_WIDTH_MASK;
    // The mask is also the largest width value, which stands for "no line breaks"; any width
    // between 0 and that is refused.
    if (width != 0 && width != FORMAT_MESSAGE_MAX_WIDTH_MASK) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const bool ignoreInserts = (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0;
    const ParsedPattern parsed = ParsePattern(pattern, ignoreInserts, width != 0);
    if (!parsed.valid) return Fail(ERROR_INVALID_PARAMETER);

    const std::vector<ArgType> types = ArgumentTypes(parsed);
    std::vector<Argument> values;
    const bool argumentArray = (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) != 0;
    // Index 0 always exists, so a size above 1 means there is at least one insert. Plain text may
    // therefore come with null arguments.
    if (types.size() > 1) {
        if (arguments == nullptr) return Fail(ERROR_INVALID_PARAMETER);
        values = argumentArray
                     ? ReadArgumentArray(types, reinterpret_cast<const DWORD_PTR*>(arguments))
                     : ReadArgumentList(types, arguments);
    }

    std::u16string text;
    // Only va_list values carry types worth checking. With no inserts `values` is empty, but then
    // Format is never called.
    const InsertFormatter formatter(values, !argumentArray);
    for (const auto& piece : parsed.pieces) {
        if (piece.insert.number == 0) {
            text += piece.literal;
        } else if (!formatter.Format(piece.insert, text)) {
            // The text is still in a local string, so a failing insert leaves the caller's buffer
            // unwritten.
            return Fail(ERROR_INVALID_PARAMETER);
        }
    }

    if (allocate) {
        if (text.empty()) {
            // No text, so nothing for the caller to free; the cleared error tells it from a
            // failure.
            SetLastError(ERROR_SUCCESS);
            return 0;
        }
        // When allocating, `size` is a minimum in characters, not a limit: 5 characters with size
        // 64 get a block of 64 units, and with size 0 a block of 6.
        const size_t units = std::max<size_t>(text.size() + 1, size);
        // The zero fill supplies the terminator, as the copy below writes only the characters. The
        // caller owns the block and releases it with LocalFree.
        auto* block = static_cast<LPWSTR>(LocalAlloc(LMEM_ZEROINIT, units * sizeof(WCHAR)));
        if (block == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY);
        text.copy(block, text.size());
        *allocated = block;
    } else {
        // `size` counts WCHARs including the terminator, so 5 characters need a size of 6. Nothing
        // is cut short: text that does not fit leaves the buffer untouched.
        if (text.size() + 1 > size) return Fail(ERROR_INSUFFICIENT_BUFFER);
        text.copy(buffer, text.size());
        buffer[text.size()] = u'\0';
        // A return of 0 normally means failure; the cleared error marks this one as an empty
        // message.
        if (text.empty()) SetLastError(ERROR_SUCCESS);
    }
    // Counts characters without the terminator.
    return static_cast<DWORD>(text.size());
}
