// CVersionInfoLoader: reads the file-version resource of the GDI+ library through
// "Version.dll", loaded at run time. The block is then queried with VerQueryValueW.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/types.h"

typedef DWORD(WINAPI* PfnGetFileVersionInfoSizeW)(LPCWSTR fileName, LPDWORD handle);
typedef BOOL(WINAPI* PfnGetFileVersionInfoW)(LPCWSTR fileName, DWORD handle, DWORD size,
                                             LPVOID data);
typedef BOOL(WINAPI* PfnVerQueryValueW)(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer,
                                        UINT* length);

class CVersionInfoLoader {
public:
    // Loads "Version.dll" and takes its three entry points; no data block yet.
    CVersionInfoLoader();
    // Frees the data block and the library.
    ~CVersionInfoLoader();
    CVersionInfoLoader(const CVersionInfoLoader&) = delete;
    CVersionInfoLoader& operator=(const CVersionInfoLoader&) = delete;

    // Reads the version resource of "gdiplus.dll" into a new zeroed block (the previous one is
    // freed). False without the library or an entry point, when the size is 0 or beyond any
    // version resource, or when the read fails; the block stays until the next read.
    bool bLoad();

    // The block of the last read (null before one); its size in bytes.
    const uint8_t* pGetData() const { return m_block.empty() ? nullptr : m_block.data(); }
    size_t nGetDataSize() const { return m_block.size(); }
    // Null when "Version.dll" or the entry point is missing.
    PfnVerQueryValueW pfnVerQueryValue() const { return m_pfnVerQueryValueW; }

private:
    PfnGetFileVersionInfoSizeW m_pfnGetFileVersionInfoSizeW = nullptr;
    PfnGetFileVersionInfoW m_pfnGetFileVersionInfoW = nullptr;
    PfnVerQueryValueW m_pfnVerQueryValueW = nullptr;
    HMODULE m_hVersionDll = nullptr;
    std::vector<uint8_t> m_block;
};
