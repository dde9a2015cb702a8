// STModuleDef: the module's definition record, passed to every operation that sets an error
// or fetches a message: its error table, number, file name, version, message finder and
// entry points.
#pragma once

#include <cstdint>

#include "foundation/error_defs.h"
#include "foundation/message_request.h"
#include "platform/win32/types.h"
#include "vm/protocol/module_entry.h"

class IComposanteProxy;

using MessageFinderFn = bool (*)(STMessageRequest* request);
using ExternalInitLibraryFn = BOOL (*)(HINSTANCE instance);
using ExternalTermLibraryFn = void (*)();
using QueryProxyFn = IComposanteProxy* (*)(int32_t code);

struct STModuleDef {
    const STErrorDef* pErrorDefs;
    int32_t nErrorDefCount;
    int32_t nModuleNumber;
    LPCWSTR pszFileName;
    LPCWSTR pszVersion;
    MessageFinderFn pfnFindMessage;
    ExternalInitLibraryFn pfnExternalInitLibrary;
    ExternalTermLibraryFn pfnExternalTermLibrary;
    int32_t nWord1;  // 1
    QueryProxyFn pfnQueryProxy;
    int32_t nWord0;  // 0
    qx::vm::InfoComposanteFn pfnInfoComposante;
    qx::vm::ExecutionFn pfnExecution;
    int32_t anReserved[3];
};

inline constexpr int32_t kModuleNumber = 61;

// This module's definition. Its entry-point fields stay null until the component layer,
// which owns those functions, hands them over with SetModuleEntryPoints at load time.
extern STModuleDef gModuleDef;

struct STModuleEntryPoints {
    ExternalInitLibraryFn pfnExternalInitLibrary;
    ExternalTermLibraryFn pfnExternalTermLibrary;
    QueryProxyFn pfnQueryProxy;
    qx::vm::InfoComposanteFn pfnInfoComposante;
    qx::vm::ExecutionFn pfnExecution;
};
void SetModuleEntryPoints(const STModuleEntryPoints& entryPoints);
