#include "foundation/module_resources.h"

#include "platform/win32/kernel.h"

namespace {

// Attaches the compiled-in table for as long as this code is in the process: the
// destructor runs when the module unloads, before its data goes.
class COwnResources {
public:
    COwnResources() {
        // Any address inside the module names it.
        static const char kMarker = 0;
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                    GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCWSTR>(&kMarker), &m_hModule)) {
            m_hModule = nullptr;
            return;
        }
        QxAttachModuleResources(m_hModule, gModuleResources, gModuleResourceCount);
    }
    ~COwnResources() {
        if (m_hModule != nullptr) QxAttachModuleResources(m_hModule, nullptr, 0);
    }
    COwnResources(const COwnResources&) = delete;
    COwnResources& operator=(const COwnResources&) = delete;

    HMODULE hGet() const { return m_hModule; }

private:
    HMODULE m_hModule = nullptr;
};

}  // namespace

HMODULE hGetModuleInstance() {
    static const COwnResources own;
    return own.hGet();
}

const void* pLoadResource(HMODULE module, int32_t id, LPCWSTR type, uint32_t* size) {
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (resource == nullptr) return nullptr;
    HGLOBAL loaded = LoadResource(module, resource);
    if (loaded == nullptr) return nullptr;
    const void* data = LockResource(loaded);
    if (data != nullptr && size != nullptr) *size = SizeofResource(module, resource);
    return data;
}
