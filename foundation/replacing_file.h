// CReplacingFile: a file written in full under a temporary name in the target's folder and
// renamed over the target only once it is complete, so that a save that fails leaves the old
// file as it was and leaves no temporary file behind.
#pragma once

#include <cstdint>

#include "foundation/stream_holder.h"
#include "foundation/xpath.h"
#include "platform/win32/types.h"

class CXError;

class CReplacingFile {
public:
    CReplacingFile() = default;
    // Deletes the temporary file unless it was committed.
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Creates the temporary file, open for reading and writing without sharing, its stream's
    // messages naming the target. On failure the system's reason is the last error, and when
    // `error` is given the stream's error (or the system error) is copied into it at level 2;
    // a stream that was made keeps its own error.
    bool bOpen(LPCWSTR target, CXError* error);
    // Valid after bOpen.
    CStreamHolder* pGetStream() { return &m_stream; }
    // Flushes and closes the stream and renames the temporary file over the target. On
    // failure the temporary file is deleted, the target stays as it was, the system's reason
    // is the last error and, when `error` is given, goes into it at level 2.
    bool bCommit(CXError* error);

private:
    void Discard();

    CXPath m_target;
    WCHAR m_szTemp[MAX_PATH + 1] = {};
    bool m_bHaveTemp = false;
    CStreamHolder m_stream;
};
