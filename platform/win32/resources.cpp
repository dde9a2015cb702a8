// Module resources: per module, the table compiled into it (attached, not copied) and the
// resources added at run time (copied). An HRSRC points at an entry that lives as long as the
// process, so a handle from a detached table is refused instead of being followed.
#include "platform/win32/resources.h"

#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/win32/kernel.h"
#include "platform/win32/module_registry.h"

namespace {

// A type or a name: an integer id, or a text folded to upper case.
struct ResourceKey {
    // Takes part in the comparison, so the integer 0 and an empty text stay different keys.
    bool integer = false;
    WORD id = 0;
    std::u16string text;

    // Compares all three members, so a key must leave the member it does not use at its default.
    // KeyOf relies on this.
    bool operator==(const ResourceKey&) const = default;
};

// Accepts only a non-empty run of digits up to 65535, and writes the value on success alone, so a
// failed parse leaves the caller's id at 0.
bool ParseDecimal(LPCWSTR digits, WORD* value) {
    if (*digits == u'\0') return false;
    unsigned long number = 0;
    for (; *digits != u'\0'; ++digits) {
        if (*digits < u'0' || *digits > u'9') return false;
        number = number * 10 + static_cast<unsigned long>(*digits - u'0');
        // Checked after each digit so the number cannot overflow: it never exceeds 655359 here.
        // "70000" passes at 7000 and fails on its last digit.
        if (number > 0xFFFF) return false;
    }
    *value = static_cast<WORD>(number);
    return true;
}

// "#123" is the integer 123, as the real call reads it.
ResourceKey KeyOf(LPCWSTR value) {
    ResourceKey key;
    // Must come before any read through the pointer: a value below 65536 is an id, not an address.
    if (IS_INTRESOURCE(value)) {
        key.integer = true;
        key.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(value));
        return key;
    }
    // "#016" gives the integer 16 and equals MAKEINTRESOURCEW(16). "#12x" fails to parse and
    // becomes the text "#12X".
    if (value[0] == u'#' && ParseDecimal(value + 1, &key.id)) {
        key.integer = true;
        return key;
    }
    // Folds only ASCII letters ('a' is 97, 97 - 32 = 65 is 'A'); other characters must match
    // exactly.
    for (LPCWSTR c = value; *c != u'\0'; ++c)
        key.text.push_back(*c >= u'a' && *c <= u'z' ? static_cast<char16_t>(*c - 32) : *c);
    return key;
}

struct Entry {
    ResourceKey type;
    ResourceKey name;
    WORD language = 0;
    // Points into the attached table's own data or into the buffer of copy below.
    const void* data = nullptr;
    DWORD size = 0;
    std::vector<unsigned char> copy;  // the bytes of an added resource
    bool live = true;                 // false once its table is detached or it is replaced
};

// An entry sits in one of the two lists while it can be found; leaving the list is what ends a
// lookup, not its destruction.
struct ModuleResources {
    HMODULE module = nullptr;
    std::vector<Entry*> attached;
    std::vector<Entry*> added;
};

struct Registry {
    // The methods below do not lock; callers hold this mutex across each call and for as long as
    // they use the lists.
    std::mutex mutex;
    std::vector<std::unique_ptr<Entry>> entries;  // every entry ever made, never freed
    std::vector<ModuleResources> modules;

    // Creates an empty record on first use. The reference holds only until another module is
    // added, since the vector may then move its elements.
    ModuleResources& For(HMODULE module) {
        for (ModuleResources& m : modules)
            if (m.module == module) return m;
        modules.push_back({module, {}, {}});
        return modules.back();
    }
    ModuleResources* Find(HMODULE module) {
        for (ModuleResources& m : modules)
            if (m.module == module) return &m;
        return nullptr;
    }
    // Each entry is allocated on its own, so its address, which serves as the HRSRC, survives
    // growth of the vector.
    Entry* Make() {
        entries.push_back(std::make_unique<Entry>());
        return entries.back().get();
    }
    // Compares addresses and reads the entry only after a match, so a stale or made-up handle is
    // never dereferenced.
    bool Owns(const ModuleResources& m, const Entry* entry) const {
        for (const auto* list : {&m.added, &m.attached})
            for (const Entry* e : *list)
                if (e == entry) return entry->live;
        return false;
    }
};

// Never destroyed: modules may look up resources from exit-time destructors.
Registry& TheRegistry() {
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    // Placement new into static storage registers no destructor, and the static pointer makes
    // construction happen once even with several threads.
    static Registry* registry = ::new (storage) Registry();
    return *registry;
}

// The null test also refuses integer id 0, because MAKEINTRESOURCEW(0) is a null pointer. Text is
// read only once the value is known not to be an id.
bool BadArguments(LPCWSTR type, LPCWSTR name) {
    return type == nullptr || name == nullptr || (!IS_INTRESOURCE(type) && type[0] == u'\0') ||
           (!IS_INTRESOURCE(name) && name[0] == u'\0');
}

// Added resources first: they stand in front of the compiled-in ones.
HRSRC Find(HMODULE module, LPCWSTR type, LPCWSTR name, bool anyLanguage, WORD language) {
    const HMODULE resolved = QxResolveModule(module);
    if (resolved == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (BadArguments(type, name)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    const ResourceKey typeKey = KeyOf(type);
    const ResourceKey nameKey = KeyOf(name);
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    ModuleResources* resources = registry.Find(resolved);
    // These two flags record how far the best match got, which picks the error at the end.
    bool typeSeen = false;
    bool nameSeen = false;
    Entry* first = nullptr;
    if (resources != nullptr) {
        for (const auto* list : {&resources->added, &resources->attached}) {
            for (Entry* e : *list) {
                if (!(e->type == typeKey)) continue;
                typeSeen = true;
                if (!(e->name == nameKey)) continue;
                nameSeen = true;
                // With any language, a neutral entry wins at once, even an attached one over an
                // added one in another language. With languages 1033, 1031 and 0 in that order,
                // the result is 0; without the last, it is 1033.
                if (anyLanguage ? e->language == 0 : e->language == language)
                    return reinterpret_cast<HRSRC>(e);
                if (anyLanguage && first == nullptr) first = e;
            }
        }
    }
    if (first != nullptr) return reinterpret_cast<HRSRC>(first);
    // The language error arises only in an exact search, as any name match in the other mode has
    // already set first.
    SetLastError(!typeSeen   ? ERROR_RESOURCE_TYPE_NOT_FOUND
                 : !nameSeen ? ERROR_RESOURCE_NAME_NOT_FOUND
                             : ERROR_RESOURCE_LANG_NOT_FOUND);
    return nullptr;
}

// The entry of a handle the module gave out, or null (last error set).
Entry* Validate(HMODULE module, HRSRC resource) {
    const HMODULE resolved = QxResolveModule(module);
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    ModuleResources* resources = resolved != nullptr ? registry.Find(resolved) : nullptr;
    // Only a cast; the pointer must not be followed until Owns has recognised it.
    auto* entry = reinterpret_cast<Entry*>(resource);
    if (resources == nullptr || resource == nullptr || !registry.Owns(*resources, entry)) {
        SetLastError(resolved == nullptr ? ERROR_INVALID_HANDLE : ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The lock ends here, but the pointer remains usable because entries are never freed.
    return entry;
}

}  // namespace

HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    // Name and type swap places here: this call takes the name first, Find the type.
    return Find(module, type, name, true, 0);
}

HRSRC WINAPI FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
    return Find(module, type, name, language == 0, language);
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
    const Entry* entry = Validate(module, resource);
    if (entry == nullptr) return nullptr;
    // An empty resource still has an address.
    static const unsigned char kEmpty = 0;
    // Keeps null as the sign of failure alone, since an empty entry may hold a null data pointer.
    return const_cast<void*>(entry->size != 0 ? entry->data : &kEmpty);
}

LPVOID WINAPI LockResource(HGLOBAL data) {
    return data;
}

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
    const Entry* entry = Validate(module, resource);
    // Zero means either an empty resource or a refused handle; only the refusal sets the last
    // error.
    return entry != nullptr ? entry->size : 0;
}

BOOL WINAPI FreeResource(HGLOBAL) {
    return FALSE;
}

BOOL QxAttachModuleResources(HMODULE module, const QxResource* table, DWORD count) {
    const HMODULE resolved = QxResolveModule(module);
    if (resolved == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (table == nullptr && count != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Checks every row before touching the registry, so a bad row leaves the previous table
    // attached.
    for (DWORD i = 0; i < count; ++i) {
        if (BadArguments(table[i].type, table[i].name) ||
            (table[i].data == nullptr && table[i].size != 0)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    ModuleResources& resources = registry.For(resolved);
    // Marks the old entries dead before dropping them from the list; their memory stays, as old
    // handles may still point there.
    for (Entry* e : resources.attached)
        e->live = false;
    resources.attached.clear();
    // Types and names are copied into keys, but the data pointers are kept, so those bytes must
    // outlive the attachment. A count of 0 leaves the module with no attached entries.
    for (DWORD i = 0; i < count; ++i) {
        Entry* e = registry.Make();
        e->type = KeyOf(table[i].type);
        e->name = KeyOf(table[i].name);
        e->language = table[i].language;
        e->data = table[i].data;
        e->size = table[i].size;
        resources.attached.push_back(e);
    }
    return TRUE;
}

BOOL QxAddModuleResource(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language,
                         const void* data, DWORD size) {
    const HMODULE resolved = QxResolveModule(module);
    if (resolved == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (BadArguments(type, name) || (data == nullptr && size != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    ModuleResources& resources = registry.For(resolved);
    Entry* e = registry.Make();
    e->type = KeyOf(type);
    e->name = KeyOf(name);
    e->language = language;
    const auto* bytes = static_cast<const unsigned char*>(data);
    e->copy.assign(bytes, bytes + size);
    // Taken after the assignment, which allocates the buffer; the entry never moves, so the
    // address holds.
    e->data = e->copy.data();
    e->size = size;
    // Searches the added list only. An attached entry with the same key stays in its list, but
    // Find reaches the added one first.
    for (auto it = resources.added.begin(); it != resources.added.end(); ++it) {
        Entry* old = *it;
        if (old->type == e->type && old->name == e->name && old->language == language) {
            old->live = false;
            resources.added.erase(it);
            // One match is the most there can be, since every add removes its predecessor, and
            // erase has invalidated the iterator.
            break;
        }
    }
    // A replacement goes to the end, which can change the entry an any-language search meets
    // first.
    resources.added.push_back(e);
    return TRUE;
}
