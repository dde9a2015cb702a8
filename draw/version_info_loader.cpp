#include "draw/version_info_loader.h"

#include <new>

#include "foundation/proc_as.h"
#include "platform/win32/kernel.h"

namespace {

// A version resource is at most 64 KiB (its length field has 16 bits); the size answered for
// it is at most about twice that.
constexpr DWORD kLargestVersionBlock = 0x100000;

}  // namespace

CVersionInfoLoader::CVersionInfoLoader() : m_hVersionDll(LoadLibraryW(u"Version.dll")) {
    if (m_hVersionDll == nullptr) return;
    m_pfnGetFileVersionInfoW =
        ProcAs<PfnGetFileVersionInfoW>(GetProcAddress(m_hVersionDll, "GetFileVersionInfoW"));
    m_pfnGetFileVersionInfoSizeW = ProcAs<PfnGetFileVersionInfoSizeW>(
        GetProcAddress(m_hVersionDll, "GetFileVersionInfoSizeW"));
    m_pfnVerQueryValueW =
        ProcAs<PfnVerQueryValueW>(GetProcAddress(m_hVersionDll, "VerQueryValueW"));
}

CVersionInfoLoader::~CVersionInfoLoader() {
    m_block.clear();
    if (m_hVersionDll != nullptr) FreeLibrary(m_hVersionDll);
}

bool CVersionInfoLoader::bLoad() {
    m_block = std::vector<uint8_t>();
    if (m_hVersionDll == nullptr || m_pfnGetFileVersionInfoSizeW == nullptr ||
        m_pfnGetFileVersionInfoW == nullptr || m_pfnVerQueryValueW == nullptr) {
        return false;
    }
    DWORD handle = 0;
    const DWORD size = m_pfnGetFileVersionInfoSizeW(u"gdiplus.dll", &handle);
    if (size == 0 || size > kLargestVersionBlock) return false;
    try {
        m_block.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return m_pfnGetFileVersionInfoW(u"gdiplus.dll", handle, size, m_block.data()) != 0;
}
