/*
 * Reads a module's component descriptors out of its memory into plain vectors and strings, and
 * prints them as text. ReadDescriptors follows the chain of records, and for each one a Reader
 * checks counts and null tables before walking them, stopping at the first bad one with a reason.
 * The order of functions and type names is kept exactly, because type words and method links refer
 * to them by position. DescribeTypeWord and PrintDescriptors work on the copied data and resolve
 * those positions back to names and numbers.
 */
#include "host/vm/descriptor_reader.h"

#include <cstdio>
#include <ostream>
#include <set>
#include <string_view>
#include <type_traits>

namespace qxhost {
namespace {

// Bounds that no real descriptor comes near: a count beyond them is a broken record.
constexpr int32_t kMaxTableEntries = 4096;
// A chain of 16 records is accepted; the 17th fails the read.
constexpr size_t kMaxChain = 16;
// In UTF-16 units. A longer label is cut here and does not fail the read.
constexpr size_t kMaxLabel = 256;

// Copies raw tables into a ComponentInfo. Each method returns false after recording a reason, and
// the callers pass that false straight up, so the first failure is the one reported.
class Reader {
public:
    explicit Reader(std::string* error) : error_(error) {}

    // Returns false so that callers can report and leave in one statement. The error string is
    // optional; without it the reason is dropped.
    bool Fail(const std::string& reason) {
        if (error_ != nullptr) *error_ = reason;
        return false;
    }

    // Must run before a table is walked. Counts from 0 to 4096 pass, -1 and 4097 do not, and a
    // null table is accepted only when its count is 0.
    bool CheckTable(const void* table, int32_t count, const char* what, int32_t composante) {
        if (count < 0 || count > kMaxTableEntries)
            return Fail("component " + std::to_string(composante) + ": " + what + " count " +
                        std::to_string(count) + " is out of range");
        if (count > 0 && table == nullptr)
            return Fail("component " + std::to_string(composante) + ": " + what +
                        " table is null with " + std::to_string(count) + " entries");
        return true;
    }

    bool ReadOverloads(const STOverloadDesc* records, uint32_t count,
                       std::vector<OverloadInfo>* out, const std::string& where) {
        if (count > 0 && records == nullptr) return Fail(where + ": overload table is null");
        for (uint32_t k = 0; k < count; ++k) {
            const STOverloadDesc& record = records[k];
            // The type list is needed even without parameters, since its first word is the result
            // type.
            if (record.pTypes == nullptr)
                return Fail(where + "." + std::to_string(k) + ": no parameter-type list");
            OverloadInfo overload;
            overload.countWord = record.nCount;
            // Points into the module's own memory, so it must not be followed once the module is
            // unloaded. The types below are copied.
            overload.record = &record;
            // The count word carries flags beside the parameter count, so it is masked first;
            // unmasked, the copy would run far past the list. A masked count of 3 copies 4 words:
            // the result type, then three parameters.
            const size_t words = 1 + (record.nCount & kOverloadCountMask);
            overload.types.assign(record.pTypes, record.pTypes + words);
            out->push_back(std::move(overload));
        }
        return true;
    }

    // Copies the functions in table order. PrintDescriptors uses a method link's function index
    // directly as a position in this vector, so entries must not be skipped or sorted.
    bool ReadFunctions(const STFunctionDesc* table, int32_t count, ComponentInfo* c) {
        if (!CheckTable(table, count, "function", c->number)) return false;
        for (int32_t k = 0; k < count; ++k) {
            const STFunctionDesc& record = table[k];
            FunctionInfo f;
            f.number = record.nNumber;
            f.index = record.nIndex;
            f.composante = record.nComposante;
            f.flagsA = record.nFlagsA;
            f.flagsB = record.nFlagsB;
            // The prefix for messages from ReadOverloads, which appends the position of the
            // overload, counted from 0.
            const std::string where =
                "component " + std::to_string(c->number) + " function " + std::to_string(f.number);
            if (!ReadOverloads(record.pOverloads, record.nOverloadCount, &f.overloads, where))
                return false;
            c->functions.push_back(std::move(f));
        }
        return true;
    }

    bool ReadConstants(const STConstantDesc* table, int32_t count, ComponentInfo* c) {
        if (!CheckTable(table, count, "constant", c->number)) return false;
        for (int32_t k = 0; k < count; ++k) {
            const STConstantDesc& record = table[k];
            // The braces fill the constant by position, so this order must follow the field order
            // of ConstantInfo.
            c->constants.push_back({record.nIndex, record.nNameId, record.nFlagsA, record.nFlagsB,
                                    record.nValue, record.nComposante, record.nType});
        }
        return true;
    }

    bool ReadTypeNames(const char* const* table, int32_t count, ComponentInfo* c) {
        if (!CheckTable(table, count, "type-name", c->number)) return false;
        // A null entry becomes an empty string and is not skipped: type words refer to names by
        // position, and a gap would shift the names after it.
        for (int32_t k = 0; k < count; ++k)
            c->typeNames.emplace_back(table[k] != nullptr ? table[k] : "");
        return true;
    }

    bool ReadType(const STTypeDesc& record, ComponentInfo* c) {
        TypeInfo t;
        t.id = record.nTypeId;
        t.name = record.pszName != nullptr ? record.pszName : "";
        t.flagsA = record.nFlagsA;
        t.flagsB = record.nFlagsB;
        t.destinationCount = record.nDestinationCount;
        t.record = &record;
        const std::string where = "component " + std::to_string(c->number) + " type " + t.name;
        // These counts are unsigned, so CheckTable's test for negatives does not apply; a stored
        // -1 shows up as a huge number and is refused here.
        const auto tooMany = [](uint32_t n) { return n > static_cast<uint32_t>(kMaxTableEntries); };
        if (tooMany(record.nCreationCount) || tooMany(record.nMethodCount) ||
            tooMany(record.nPropertyCount) || tooMany(record.nMemberCount) ||
            tooMany(record.nDestinationCount))
            return Fail(where + ": a count is out of range");
        // Tables are tested for null together, before the first is walked. A null table with a
        // count of 0 is a valid empty one.
        if ((record.nMethodCount > 0 && record.ppMethods == nullptr) ||
            (record.nPropertyCount > 0 && record.pProperties == nullptr) ||
            (record.nMemberCount > 0 && record.pMembers == nullptr) ||
            (record.nDestinationCount > 0 && record.pDestinations == nullptr))
            return Fail(where + ": a table is null with entries");
        if (!ReadOverloads(record.pCreation, record.nCreationCount, &t.creation, where))
            return false;
        for (uint32_t k = 0; k < record.nMethodCount; ++k) {
            const STTypeMethodLink* link = record.ppMethods[k];
            if (link == nullptr) return Fail(where + ": null method link");
            // The target packs two numbers: the component in the high 16 bits and the function's
            // position in the low 16. 0x00050002 means position 2 in component 5. The component
            // may come later in the chain, so the link is resolved when printing.
            t.methods.push_back({link->nMethodId, link->nTarget >> 16, link->nTarget & 0xFFFF});
        }
        for (uint32_t k = 0; k < record.nPropertyCount; ++k) {
            const STPropertyDesc& p = record.pProperties[k];
            // Of the three access functions only their presence is kept, which is what the
            // printout needs. As above, the values go in by position.
            t.properties.push_back({p.nPropertyId, p.nNameHash, p.nFlagsA, p.nFlagsB, p.nType,
                                    p.nAccess, p.pfnGet != nullptr, p.pfnGetObject != nullptr,
                                    p.pfnSet != nullptr});
        }
        for (uint32_t k = 0; k < record.nMemberCount; ++k) {
            const STTypeMemberDesc& m = record.pMembers[k];
            t.members.push_back({m.nMemberId, m.nNameHash, m.nFlagsA, m.nFlagsB, m.nType, m.nKind,
                                 m.pfnInterface != nullptr});
        }
        // Added once everything was read, so a failure on the way leaves no half-filled type in
        // the component.
        c->types.push_back(std::move(t));
        return true;
    }

    bool ReadTypes(const STTypeDesc* const* table, int32_t count, ComponentInfo* c) {
        if (!CheckTable(table, count, "type", c->number)) return false;
        for (int32_t k = 0; k < count; ++k) {
            // Unlike a null type name, a null type record fails the read.
            if (table[k] == nullptr)
                return Fail("component " + std::to_string(c->number) + ": type " +
                            std::to_string(k) + " is null");
            if (!ReadType(*table[k], c)) return false;
        }
        return true;
    }

private:
    // Not owned; may be null, and otherwise must outlive the reader.
    std::string* error_;
};

// The tables of a component, from InfoComposante for the head and from the record otherwise.
struct Tables {
    const STFunctionDesc* functions;
    int32_t functionCount;
    const STTypeDesc* const* types;
    int32_t typeCount;
    const char* const* typeNames;
    int32_t typeNameCount;
    const STConstantDesc* constants;
    int32_t constantCount;
};

// InfoComposante answers pointers and counts through the same intptr_t. The branch is chosen at
// compile time because neither cast compiles for the other kind of target.
template <typename T>
T As(intptr_t answer) {
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<T>(answer);
    } else {
        return static_cast<T>(answer);
    }
}

// Eight separate questions to the module, listed in the field order of Tables; swapping two counts
// would still compile.
Tables TablesFromInfo(qx::vm::InfoComposanteFn info) {
    return {As<const STFunctionDesc*>(info(kInfoFunctions, 0)),
            As<int32_t>(info(kInfoFunctionCount, 0)),
            As<const STTypeDesc* const*>(info(kInfoTypes, 0)),
            As<int32_t>(info(kInfoTypeCount, 0)),
            As<const char* const*>(info(kInfoTypeNames, 0)),
            As<int32_t>(info(kInfoTypeNameCount, 0)),
            As<const STConstantDesc*>(info(kInfoConstants, 0)),
            As<int32_t>(info(kInfoConstantCount, 0))};
}

Tables TablesFromRecord(const STComposanteDesc& d) {
    // The same field order as TablesFromInfo, so the caller can treat both sources alike.
    return {d.pFunctions,  d.nFunctionCount, d.ppTypes,    d.nTypeCount,
            d.ppTypeNames, d.nTypeNameCount, d.pConstants, d.nConstantCount};
}

// Digits is a minimum width filled with zeros: 0x1F gives "1F" by default and "0000001F" with 8.
// The 16-character buffer has room for the widths used here, which go up to 8.
std::string Hex(uint32_t value, int digits = 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string Utf8(std::u16string_view text) {
    std::string out;
    for (size_t k = 0; k < text.size(); ++k) {
        uint32_t c = text[k];
        // Joins a high and a low surrogate into one code point. The bound on k comes first so that
        // a high half at the very end does not read past the text.
        if (c >= 0xD800 && c < 0xDC00 && k + 1 < text.size() && text[k + 1] >= 0xDC00 &&
            text[k + 1] < 0xE000) {
            // The increment consumes the low half, so the loop does not see it again. D83D DE00
            // gives 0x10000 + 0xF400 + 0x200 = 0x1F600, which the last branch writes as F0 9F 98
            // 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++k] - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte takes the bits above the low six and the next byte those six: 0xE9
            // becomes C3 A9. The longer forms below add further six-bit groups the same way.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Null for a code without a name here; DescribeTypeWord then prints the number itself.
const char* CodeName(uint32_t code) {
    switch (code) {
        case kVMBoolean:
            return "boolean";
        case kVMInt32:
            return "int32";
        case kVMReal8:
            return "real";
        case kVMAddress:
            return "address";
        case kVMBuffer:
            return "buffer";
        case kVMFrameworkObject:
            return "framework object";
        case kVMValue:
            return "value";
        case kVMWindow:
            return "window";
        case kVMFont:
            return "font";
        case kVMArray100:
            return "array100";
        case kVMObject:
            return "object";
        case kVMArray:
            return "array";
        case kVMStringResult:
            return "string";
        case kVMText:
            return "text";
        case kVMDestination:
            return "destination";
        case kVMFileName:
            return "file name";
        case kVMText131:
            return "text131";
        case kVMStructure:
            return "structure";
        case kVMPoint:
            return "point";
        case kVMRect:
            return "rectangle";
        default:
            return nullptr;
    }
}

// The last part of a type name: "Image" of "+:061:0:ZEP:Image", "Entier32" of an array's
// "... de Entier32".
std::string ShortName(const std::string& name) {
    std::string_view view = name;
    if (const size_t colon = view.rfind(':'); colon != std::string_view::npos)
        view = view.substr(colon + 1);
    // Only bracketed array names are cut at their last space. Other names may contain spaces and
    // keep everything after the colon.
    if (!name.empty() && name[0] == '[') {
        if (const size_t space = view.rfind(' '); space != std::string_view::npos)
            view = view.substr(space + 1);
    }
    // The view points into the caller's string, so a copy is returned.
    return std::string(view);
}

// Only the first word is padded: 0x10 and 3 give "00000010/3".
std::string Flags(uint32_t a, uint32_t b) {
    return Hex(a, 8) + "/" + Hex(b);
}

}  // namespace

// Returns the first match, or null. The pointer leads into the functions vector and is valid only
// while that vector is neither changed nor destroyed.
const FunctionInfo* ComponentInfo::FindFunction(int32_t wanted) const {
    for (const FunctionInfo& f : functions)
        if (f.number == wanted) return &f;
    return nullptr;
}

size_t ComponentInfo::OverloadCount() const {
    size_t total = 0;
    for (const FunctionInfo& f : functions)
        total += f.overloads.size();
    return total;
}

// Looks a component up by number, not by position in the chain; the first match wins, and the
// pointer has the same lifetime limits as FindFunction's.
const ComponentInfo* ModuleDescriptors::Find(int32_t wanted) const {
    for (const ComponentInfo& c : components)
        if (c.number == wanted) return &c;
    return nullptr;
}

// Reads the whole chain or nothing: the result is built in a local and moved to the output at the
// end, so after a failure the output is as the caller left it. The output pointer must not be
// null, while the error string may be.
bool ReadDescriptors(qx::vm::InfoComposanteFn info, ModuleDescriptors* out, std::string* error) {
    Reader reader(error);
    if (info == nullptr) return reader.Fail("the module has no InfoComposante");
    ModuleDescriptors result;
    result.formatVersion = As<int32_t>(info(kInfoFormatVersion, 0));
    const auto* desc = As<const STComposanteDesc*>(info(kInfoDescriptor, 0));
    if (desc == nullptr) return reader.Fail("InfoComposante gives no descriptor");

    std::set<const STComposanteDesc*> visited;
    for (bool head = true; desc != nullptr; desc = desc->pNext, head = false) {
        // A record seen before means the chain has come back on itself. It is caught before the
        // record is read a second time, so the walk ends on circular chains of any length.
        if (!visited.insert(desc).second) return reader.Fail("the descriptor chain loops");
        if (visited.size() > kMaxChain) return reader.Fail("the descriptor chain is too long");
        // Checked before the other fields are used, since a record of another size may have
        // another layout and its fields, pNext included, could not be relied on.
        if (desc->nSize != sizeof(STComposanteDesc))
            return reader.Fail("descriptor of size " + std::to_string(desc->nSize) + ", expected " +
                               std::to_string(sizeof(STComposanteDesc)));
        ComponentInfo c;
        // Still the module's record, not a copy; the same limit applies as for the overload
        // records.
        c.record = desc;
        c.number = desc->nComposante;
        c.recordSize = desc->nSize;
        c.formatVersion = desc->nFormatVersion;
        c.word64 = desc->nWord64;
        c.word68 = desc->nWord68;
        c.word72 = desc->nWord72;
        c.opaqueBlockSize = desc->nOpaqueBlockSize;
        c.hasInstanceFactory = desc->pfnNewInstance != nullptr;
        if (desc->pszLabel != nullptr) {
            // Stops at the terminator or after 256 units, whichever comes first, so a label
            // without a terminator cannot run on.
            for (size_t k = 0; k < kMaxLabel && desc->pszLabel[k] != 0; ++k)
                c.label += desc->pszLabel[k];
        }
        // InfoComposante answers for the first component, so later ones are read from their own
        // records.
        const Tables t = head ? TablesFromInfo(info) : TablesFromRecord(*desc);
        if (!reader.ReadFunctions(t.functions, t.functionCount, &c) ||
            !reader.ReadConstants(t.constants, t.constantCount, &c) ||
            !reader.ReadTypeNames(t.typeNames, t.typeNameCount, &c) ||
            !reader.ReadTypes(t.types, t.typeCount, &c))
            return false;
        result.components.push_back(std::move(c));
    }
    *out = std::move(result);
    return true;
}

// Turns a type word into readable text: the type code gives the base name, the name index refines
// it, and leftover flag bits are appended in hexadecimal. The component must be the one the word
// came from, as the index counts within its own name table.
std::string DescribeTypeWord(VMTypeWord word, const ComponentInfo& component) {
    if (word == 0) return "none";
    const uint32_t code = TypeWordType(word);
    const uint32_t nameIndex = TypeWordNameIndex(word);
    const char* base = CodeName(code);
    std::string text = base != nullptr ? base : "EVMType " + std::to_string(code);
    if (nameIndex != 0) {
        // Name indexes start at 1, with 0 meaning no name, hence the minus one. An index past the
        // table is shown and not looked up: 9 in a table of 5 prints "name 9?".
        std::string name = nameIndex <= component.typeNames.size()
                               ? ShortName(component.typeNames[nameIndex - 1])
                               : "name " + std::to_string(nameIndex) + "?";
        // For objects and structures the name says more than the base word and replaces it. An
        // array wraps it, as in "array<Entier32>", and other types put it in brackets after their
        // own name.
        if (code == kVMObject || code == kVMStructure) {
            text = name;
        } else if (code == kVMArray) {
            text = "array<" + name + ">";
        } else {
            text += "(" + name + ")";
        }
    }
    // Each set flag adds its own suffix in the order of this list, so a word with 0x0400 and
    // 0x0100 set ends in "+0x0400+0x0100".
    for (uint32_t flag : {kTypeFlag8000, kTypeFlag1000, kTypeFlag0200, 0x4000u, 0x2000u, 0x0800u,
                          0x0400u, 0x0100u}) {
        if ((word & flag) != 0) text += "+0x" + Hex(flag, 4);
    }
    return text;
}

namespace {

void PrintOverload(std::ostream& out, const std::string& label, const OverloadInfo& o,
                   const ComponentInfo& c) {
    out << "      " << label << " (";
    // Starts at 1 because entry 0 is the result type, printed after the arrow. ReadOverloads
    // copies at least that one word, so entry 0 exists.
    for (size_t k = 1; k < o.types.size(); ++k)
        out << (k > 1 ? ", " : "") << DescribeTypeWord(o.types[k], c);
    // The size includes the result word, so a size above 1 means a parameter was printed and the
    // dots need a comma before them.
    if (o.VariableArgs()) out << (o.types.size() > 1 ? ", ..." : "...");
    out << ") -> " << DescribeTypeWord(o.types[0], c);
    if (o.Method()) out << "  [method]";
    if (o.Creation()) out << "  [creation]";
    if (!o.HasStub()) out << "  [no stub]";
    out << "\n";
}

}  // namespace

// Writes the descriptors in reading order, each component with its functions, constants, type
// names and types. Headings are left out for empty lists, except that of the functions. Type words
// are described with the component being printed, method links with the whole set.
void PrintDescriptors(const ModuleDescriptors& descriptors, std::ostream& out) {
    out << "Descriptor format " << descriptors.formatVersion << ", "
        << descriptors.components.size() << " components\n";
    for (const ComponentInfo& c : descriptors.components) {
        // The label is held as UTF-16 and has to be encoded for this 8-bit stream.
        out << "\nComponent " << c.number << " \"" << Utf8(c.label) << "\": format "
            << c.formatVersion << ", words " << c.word64 << "/" << c.word68 << "/" << c.word72
            << ", " << c.functions.size() << " functions (" << c.OverloadCount() << " overloads), "
            << c.constants.size() << " constants, " << c.typeNames.size() << " type names, "
            << c.types.size() << " types, opaque block " << c.opaqueBlockSize << " bytes, "
            << (c.hasInstanceFactory ? "instance factory" : "no instance factory") << "\n";

        out << "  Functions:\n";
        for (const FunctionInfo& f : c.functions) {
            out << "    " << f.number << " [index " << f.index << "] flags "
                << Flags(f.flagsA, f.flagsB) << ", " << f.overloads.size() << " overloads\n";
            // The label is the function number and the overload's position, such as "12.0", the
            // same position ReadOverloads puts in its messages.
            for (size_t k = 0; k < f.overloads.size(); ++k)
                PrintOverload(out, std::to_string(f.number) + "." + std::to_string(k),
                              f.overloads[k], c);
        }

        if (!c.constants.empty()) out << "  Constants:\n";
        for (const ConstantInfo& k : c.constants) {
            out << "    " << k.index << " name " << k.nameId << " = " << k.value << " ("
                << DescribeTypeWord(k.type, c) << ") flags " << Flags(k.flagsA, k.flagsB) << "\n";
        }

        if (!c.typeNames.empty()) out << "  Type names:\n";
        // Printed from 1, so that a line's number equals the name index found in type words.
        for (size_t k = 0; k < c.typeNames.size(); ++k)
            out << "    " << k + 1 << " " << c.typeNames[k] << "\n";

        if (!c.types.empty()) out << "  Types:\n";
        for (const TypeInfo& t : c.types) {
            out << "    0x" << Hex(t.id) << " " << t.name << " flags " << Flags(t.flagsA, t.flagsB)
                << ", " << t.creation.size() << " creation, " << t.destinationCount
                << " destination, " << t.methods.size() << " methods, " << t.properties.size()
                << " properties, " << t.members.size() << " members\n";
            for (size_t k = 0; k < t.creation.size(); ++k)
                PrintOverload(out, "create", t.creation[k], c);
            if (!t.methods.empty()) {
                out << "      methods:";
                // Method id -> component/function number (index when it has no function).
                for (const MethodLinkInfo& m : t.methods) {
                    out << " " << m.id << "->" << m.composante << "/";
                    const ComponentInfo* target =
                        descriptors.Find(static_cast<int32_t>(m.composante));
                    // The target component may be absent from the chain, or the position may lie
                    // past its functions; both fall back to the bracketed position. The lookup
                    // relies on functions being kept in table order.
                    if (target != nullptr && m.functionIndex < target->functions.size()) {
                        out << target->functions[m.functionIndex].number;
                    } else {
                        out << "[" << m.functionIndex << "]";
                    }
                }
                out << "\n";
            }
            for (const PropertyInfo& p : t.properties) {
                out << "      property 0x" << Hex(p.id) << " hash " << Hex(p.nameHash, 8) << " "
                    << DescribeTypeWord(p.type, c) << " access 0x" << Hex(p.access) << " flags "
                    << Flags(p.flagsA, p.flagsB);
                // Shown when all three access functions are missing; a property with just a getter
                // is not marked.
                if (!p.hasGetter && !p.hasObjectGetter && !p.hasSetter) out << "  [no stubs]";
                out << "\n";
            }
            for (const MemberInfo& m : t.members) {
                out << "      member 0x" << Hex(m.id) << " hash " << Hex(m.nameHash, 8) << " "
                    << DescribeTypeWord(m.type, c) << " kind 0x" << Hex(m.kind) << " flags "
                    << Flags(m.flagsA, m.flagsB);
                if (!m.hasInterface) out << "  [no interface]";
                out << "\n";
            }
        }
    }
}

}  // namespace qxhost
