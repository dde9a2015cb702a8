// Module resources: every module (a stand-in library, a shared object or the main program)
// carries a table of resources, each a typed, named block of bytes. Types and names are
// integers (MAKEINTRESOURCEW, or "#123" as text) or texts, compared without regard to ASCII
// case. A module's own resources are compiled into it and attached when it first asks for
// them; a host may add resources at run time (copied).
#pragma once

#include "platform/win32/types.h"

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_HTML MAKEINTRESOURCEW(23)

QX_DECLARE_HANDLE(HRSRC);

// A null module is the main program. FindResourceW takes the language-neutral entry when
// there is one, else the first of that type and name; FindResourceExW a language exactly
// (LANG_NEUTRAL: as FindResourceW). Failures: ERROR_RESOURCE_TYPE_NOT_FOUND,
// ERROR_RESOURCE_NAME_NOT_FOUND, ERROR_RESOURCE_LANG_NOT_FOUND, ERROR_INVALID_HANDLE.
QX_PLATFORM_API HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
QX_PLATFORM_API HRSRC WINAPI FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name,
                                             WORD language);
// The resource's bytes, owned by the module; LockResource gives their address.
QX_PLATFORM_API HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
QX_PLATFORM_API LPVOID WINAPI LockResource(HGLOBAL data);
QX_PLATFORM_API DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
// Obsolete on the real system: resources live as long as their module. Always FALSE.
QX_PLATFORM_API BOOL WINAPI FreeResource(HGLOBAL data);

// One entry of a module's compiled-in table.
struct QxResource {
    LPCWSTR type;
    LPCWSTR name;
    WORD language;
    const void* data;
    DWORD size;
};

// Attaches a module's compiled-in table (not copied: it lives in the module's own data) in
// place of any attached before; a null table detaches it, as a module does when it unloads.
QX_PLATFORM_API BOOL QxAttachModuleResources(HMODULE module, const QxResource* table, DWORD count);
// Adds a copy of one resource to a module, replacing one of the same type, name and language
// (added or attached). FALSE with ERROR_INVALID_PARAMETER for a null type or name.
QX_PLATFORM_API BOOL QxAddModuleResource(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language,
                                         const void* data, DWORD size);
