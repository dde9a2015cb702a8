// Dynamic libraries: stand-in libraries registered by name, and shared objects opened with
// dlopen. An HMODULE points at a module record that lives as long as the process, so a stale
// handle is refused instead of being followed.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/kernel.h"
#include "platform/win32/module_registry.h"
#include "platform/win32/standin_libraries.h"

namespace {

enum class ModuleKind { StandIn, SharedObject, MainProgram };

struct Module {
    ModuleKind kind = ModuleKind::StandIn;
    std::string key;   // stand-in: folded name; shared object: the loader's file path
    std::string path;  // what GetModuleFileNameW answers (empty: look it up)
    QxStandInResolver resolver = nullptr;
    void* dl = nullptr;     // loader handle while the shared object is open
    long references = 0;    // LoadLibraryW minus FreeLibrary
    bool pinned = false;    // in the process whatever the count (stand-ins, main program,
                            // shared objects found already loaded by GetModuleHandleW)
    bool resident = false;  // found by an address inside it: the loader holds it, not us

    bool Usable() const {
        return kind != ModuleKind::SharedObject || pinned || resident || references > 0;
    }
};

struct Registry {
    std::mutex mutex;  // never held across dlopen, dlclose or a resolver
    std::vector<std::unique_ptr<Module>> modules;
    std::set<std::string> missing;
    Module* main = nullptr;

    Module* Find(ModuleKind kind, const std::string& key) {
        for (auto& module : modules) {
            if (module->kind == kind && module->key == key) return module.get();
        }
        return nullptr;
    }

    Module* Validate(HMODULE handle) {
        for (auto& module : modules) {
            if (reinterpret_cast<HMODULE>(module.get()) == handle) {
                return module->Usable() ? module.get() : nullptr;
            }
        }
        return nullptr;
    }

    Module* Add(ModuleKind kind, std::string key) {
        modules.push_back(std::make_unique<Module>());
        Module* module = modules.back().get();
        module->kind = kind;
        module->key = std::move(key);
        return module;
    }
};

// Never destroyed: libraries may be freed from other libraries' exit-time destructors.
Registry& TheRegistry() {
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* registry = ::new (storage) Registry();
    return *registry;
}

HMODULE AsHandle(Module* module) {
    return reinterpret_cast<HMODULE>(module);
}

std::string ToUtf8(LPCWSTR text) {
    std::string result;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return result;
    result.resize(static_cast<size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), bytes, nullptr, nullptr);
    result.resize(static_cast<size_t>(bytes - 1));
    return result;
}

bool EndsWithDll(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".dll";
}

// Library names compare without regard to (ASCII) case and with or without ".dll".
std::string FoldName(const std::string& name) {
    std::string folded = EndsWithDll(name) ? name.substr(0, name.size() - 4) : name;
    for (char& c : folded)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return folded;
}

bool IsPath(const std::string& name) {
    return name.find('/') != std::string::npos;
}

std::string BaseName(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool IsMarkedMissing(Registry& registry, const std::string& name) {
    return registry.missing.count(FoldName(name)) != 0 ||
           (IsPath(name) && registry.missing.count(FoldName(BaseName(name))) != 0);
}

// The files to try for a name: a path as given; "foo.dll" (or "foo") as "libfoo.so", then
// "foo.so", then the name itself.
std::vector<std::string> Candidates(const std::string& name) {
    if (IsPath(name)) return {name};
    std::string base;
    if (EndsWithDll(name)) {
        base = name.substr(0, name.size() - 4);
    } else if (name.find('.') == std::string::npos) {
        base = name;
    } else {
        return {name};
    }
    return {"lib" + base + ".so", base + ".so", name};
}

std::string LoaderPath(void* dl) {
    link_map* map = nullptr;
    if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) {
        return {};
    }
    return map->l_name;
}

// The loader handle of the main program, opened once outside the registry's lock.
void* MainProgramHandle() {
    static void* const dl = dlopen(nullptr, RTLD_NOW);
    return dl;
}

Module* MainProgram(Registry& registry, void* mainDl) {
    if (registry.main == nullptr) {
        registry.main = registry.Add(ModuleKind::MainProgram, std::string());
        registry.main->dl = mainDl;
        registry.main->pinned = true;
    }
    return registry.main;
}

// A freshly opened shared object: its loader handle and the file the loader found.
struct Opened {
    void* dl = nullptr;
    std::string path;  // empty for the main program opened by its own path
};

Opened OpenFirst(const std::vector<std::string>& candidates, int extraFlags) {
    for (const auto& file : candidates) {
        if (void* dl = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | extraFlags)) {
            return {dl, LoaderPath(dl)};
        }
    }
    return {};
}

// Records an opened shared object under the registry's lock. The registry keeps one loader
// reference per module; when it already has one, the answer asks the caller to give the new
// reference back (outside the lock: the loader has its own lock, which its initialisers may
// hold while calling into this registry).
Module* Adopt(Registry& registry, const Opened& opened, void* mainDl, bool pin, bool& keptHandle) {
    keptHandle = false;
    if (opened.path.empty()) return MainProgram(registry, mainDl);
    Module* module = registry.Find(ModuleKind::SharedObject, opened.path);
    if (module == nullptr) {
        module = registry.Add(ModuleKind::SharedObject, opened.path);
        module->path = opened.path;
    }
    if (module->dl == nullptr) {
        module->dl = opened.dl;
        keptHandle = true;
    }
    if (pin) module->pinned = true;
    return module;
}

HMODULE FailWith(DWORD error) {
    SetLastError(error);
    return nullptr;
}

std::string ExecutablePath() {
    std::string exe(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", exe.data(), exe.size());
    if (length <= 0) return {};
    exe.resize(static_cast<size_t>(length));
    return exe;
}

// Full paths, as the real call gives: the loader keeps a relative name when it was opened
// by one.
std::string Absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string ModulePath(const Module& module) {
    if (module.kind == ModuleKind::SharedObject) return Absolute(module.path);
    if (module.kind == ModuleKind::StandIn) {
        // A stand-in lives in the file that holds its resolver.
        Dl_info info{};
        link_map* map = nullptr;
        if (dladdr1(reinterpret_cast<void*>(module.resolver), &info, reinterpret_cast<void**>(&map),
                    RTLD_DL_LINKMAP) == 0 ||
            map == nullptr) {
            return {};
        }
        if (map->l_name != nullptr && map->l_name[0] != '\0') return Absolute(map->l_name);
    }
    return ExecutablePath();
}

}  // namespace

BOOL QxRegisterStandInLibrary(LPCWSTR name, QxStandInResolver resolver) {
    if (name == nullptr || *name == u'\0' || resolver == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const std::string key = FoldName(ToUtf8(name));
    Module* module = registry.Find(ModuleKind::StandIn, key);
    if (module == nullptr) {
        module = registry.Add(ModuleKind::StandIn, key);
        module->pinned = true;
    }
    module->resolver = resolver;
    return TRUE;
}

void QxSetLibraryMissing(LPCWSTR name, BOOL missing) {
    if (name == nullptr) return;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const std::string key = FoldName(ToUtf8(name));
    if (missing) {
        registry.missing.insert(key);
    } else {
        registry.missing.erase(key);
    }
}

HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) {
    if (fileName == nullptr || *fileName == u'\0') return FailWith(ERROR_INVALID_PARAMETER);
    const std::string name = ToUtf8(fileName);
    Registry& registry = TheRegistry();
    {
        std::lock_guard lock(registry.mutex);
        if (IsMarkedMissing(registry, name)) return FailWith(ERROR_MOD_NOT_FOUND);
        if (!IsPath(name)) {
            if (Module* standIn = registry.Find(ModuleKind::StandIn, FoldName(name))) {
                ++standIn->references;
                return AsHandle(standIn);
            }
        }
    }
    // The loader runs the library's initialisers, which may call back into this registry.
    void* mainDl = MainProgramHandle();
    const Opened opened = OpenFirst(Candidates(name), 0);
    if (opened.dl == nullptr) return FailWith(ERROR_MOD_NOT_FOUND);
    bool keptHandle = false;
    Module* module = nullptr;
    {
        std::lock_guard lock(registry.mutex);
        module = Adopt(registry, opened, mainDl, false, keptHandle);
        ++module->references;
    }
    if (!keptHandle) dlclose(opened.dl);
    return AsHandle(module);
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
    Registry& registry = TheRegistry();
    void* mainDl = MainProgramHandle();
    if (moduleName == nullptr) {
        std::lock_guard lock(registry.mutex);
        return AsHandle(MainProgram(registry, mainDl));
    }
    if (*moduleName == u'\0') return FailWith(ERROR_MOD_NOT_FOUND);
    const std::string name = ToUtf8(moduleName);
    {
        std::lock_guard lock(registry.mutex);
        if (IsMarkedMissing(registry, name)) return FailWith(ERROR_MOD_NOT_FOUND);
        if (!IsPath(name)) {
            if (Module* standIn = registry.Find(ModuleKind::StandIn, FoldName(name))) {
                return AsHandle(standIn);
            }
        }
    }
    // Only a shared object already in the process answers; it stays for the process.
    const Opened opened = OpenFirst(Candidates(name), RTLD_NOLOAD);
    if (opened.dl == nullptr) return FailWith(ERROR_MOD_NOT_FOUND);
    bool keptHandle = false;
    Module* module = nullptr;
    {
        std::lock_guard lock(registry.mutex);
        module = registry.Find(ModuleKind::SharedObject, opened.path);
        if (module == nullptr || !module->Usable()) {
            module = Adopt(registry, opened, mainDl, true, keptHandle);
        }
    }
    if (!keptHandle) dlclose(opened.dl);
    return AsHandle(module);
}

BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
    if (module == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *module = nullptr;
    constexpr DWORD kServed =
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (flags != kServed) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(moduleName, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
        map == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    Registry& registry = TheRegistry();
    void* mainDl = MainProgramHandle();
    std::lock_guard lock(registry.mutex);
    // The main program's entry in the loader's list has an empty name.
    if (map->l_name == nullptr || map->l_name[0] == '\0') {
        *module = AsHandle(MainProgram(registry, mainDl));
        return TRUE;
    }
    Module* found = registry.Find(ModuleKind::SharedObject, map->l_name);
    if (found == nullptr) {
        found = registry.Add(ModuleKind::SharedObject, map->l_name);
        found->path = map->l_name;
    }
    found->resident = true;
    *module = AsHandle(found);
    return TRUE;
}

HMODULE QxResolveModule(HMODULE handle) {
    Registry& registry = TheRegistry();
    void* mainDl = MainProgramHandle();
    std::lock_guard lock(registry.mutex);
    if (handle == nullptr) return AsHandle(MainProgram(registry, mainDl));
    return AsHandle(registry.Validate(handle));
}

FARPROC WINAPI GetProcAddress(HMODULE handle, LPCSTR procName) {
    Registry& registry = TheRegistry();
    QxStandInResolver resolver = nullptr;
    void* dl = nullptr;
    {
        std::lock_guard lock(registry.mutex);
        Module* module = registry.Validate(handle);
        if (module == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        resolver = module->resolver;
        dl = module->dl;
    }
    // Exports by ordinal (a "name" below 0x10000) do not exist here.
    if (reinterpret_cast<uintptr_t>(procName) < 0x10000) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* address = resolver != nullptr ? resolver(procName)
                    : dl != nullptr     ? dlsym(dl, procName)
                                        : nullptr;
    if (address == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(address);
}

BOOL WINAPI FreeLibrary(HMODULE handle) {
    Registry& registry = TheRegistry();
    void* toClose = nullptr;
    {
        std::lock_guard lock(registry.mutex);
        Module* module = registry.Validate(handle);
        if (module == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (module->references > 0) --module->references;
        if (!module->Usable()) {
            toClose = module->dl;
            module->dl = nullptr;
        }
    }
    if (toClose != nullptr) dlclose(toClose);
    return TRUE;
}

DWORD WINAPI GetModuleFileNameW(HMODULE handle, LPWSTR fileName, DWORD size) {
    Module copy;
    {
        Registry& registry = TheRegistry();
        void* mainDl = MainProgramHandle();
        std::lock_guard lock(registry.mutex);
        Module* module =
            handle == nullptr ? MainProgram(registry, mainDl) : registry.Validate(handle);
        if (module == nullptr) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        copy = *module;
    }
    const std::string path = ModulePath(copy);
    if (fileName == nullptr && size > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string wide;
    if (!path.empty()) {
        const int units =
            MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
        wide.resize(static_cast<size_t>(units > 0 ? units : 0));
        if (units > 0) {
            MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(),
                                units);
        }
    }
    if (wide.size() < size) {
        wide.copy(fileName, wide.size());
        fileName[wide.size()] = u'\0';
        return static_cast<DWORD>(wide.size());
    }
    // Cut to size - 1 characters and terminated, answering the size, as the real call does.
    if (size > 0) {
        wide.copy(fileName, size - 1);
        fileName[size - 1] = u'\0';
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}
