/*
 * Writes a new version of a file beside the old one and swaps it in by a rename. bOpen makes the
 * temporary file and attaches a stream to it, the caller writes through that stream, and bCommit
 * flushes, closes and renames. m_bHaveTemp says that a temporary file is still to be deleted,
 * which Discard does after a failure, on reopening or at destruction.
 */
#include "foundation/replacing_file.h"

#include "foundation/error_mode_guard.h"
#include "foundation/file_stream.h"
#include "foundation/path_parts.h"
#include "foundation/xerror.h"
#include "platform/win32/files.h"
#include "platform/win32/kernel.h"

namespace {

// Save failures are reported at this level, as the stream's own open failures are.
constexpr int32_t kSaveErrorLevel = 2;
// The system keeps three characters of a temporary name's prefix.
constexpr char16_t kTemporaryPrefix[] = u"qxs";

void ReportSystemError(DWORD code, LPCWSTR name, CXError* error) {
    SetLastError(code);
    if (error == nullptr) return;
    bSetSystemError(FALSE, error);
    error->SetLevel(kSaveErrorLevel);
    if (name != nullptr) error->nSetParam(kErrorParamFileName, name);
    // Set again, since filling the error object may itself change the last error.
    SetLastError(code);
}

void CopyStreamError(CStreamHolder& stream, CXError* error) {
    CXError* cause = stream.pGetError();
    // Nothing is copied when the stream already reports into the caller's object.
    if (error == nullptr || cause == nullptr || cause == error) return;
    error->CopyAll(*cause);
    error->SetLevel(kSaveErrorLevel);
}

}  // namespace

CReplacingFile::~CReplacingFile() {
    Discard();
}

void CReplacingFile::Discard() {
    // The stream has the file open without sharing, so it must be closed before DeleteFileW can
    // succeed.
    m_stream.Close();
    if (!m_bHaveTemp) return;
    m_bHaveTemp = false;
    CXErrorModeGuard guard;
    DeleteFileW(m_szTemp);
}

bool CReplacingFile::bOpen(LPCWSTR target, CXError* error) {
    Discard();
    m_stream.Detach();
    if (target == nullptr || !m_target.bSetFullPath(target) || m_target.bIsEmpty()) {
        ReportSystemError(ERROR_INVALID_NAME, target, error);
        return false;
    }
    // The temporary file goes into the target's folder so that the rename stays on one volume:
    // bCommit does not pass MoveFileExW the flag that allows a copy.
    CXPath folder;
    if (GetPathDirectory(m_target.pGetText(), folder) != 0) {
        ReportSystemError(ERROR_INVALID_NAME, target, error);
        return false;
    }
    {
        CXErrorModeGuard guard;
        // Makes the (empty) temporary file; fails when the folder cannot be written.
        const UINT made = GetTempFileNameW(folder.bIsEmpty() ? u"." : folder.pGetText(),
                                           kTemporaryPrefix, 0, m_szTemp);
        if (made == 0) {
            ReportSystemError(GetLastError(), target, error);
            return false;
        }
    }
    m_bHaveTemp = true;
    CXFileStream* file = pNewStream<CXFileStream>();
    if (file == nullptr) {
        Discard();
        ReportSystemError(ERROR_NOT_ENOUGH_MEMORY, target, error);
        return false;
    }
    m_stream.Attach(file);
    // Reports name the file the caller asked for, not the temporary one.
    file->bSetDisplayName(target);
    if (!m_stream.bOpen(m_szTemp, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                        FILE_FLAG_RANDOM_ACCESS, nullptr)) {
        // Saved first, because copying the error and discarding the file can change the last
        // error.
        const DWORD reason = GetLastError();
        CopyStreamError(m_stream, error);
        Discard();
        SetLastError(reason);
        return false;
    }
    return true;
}

bool CReplacingFile::bCommit(CXError* error) {
    if (!m_bHaveTemp || !m_stream.bIsOpen()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    const bool flushed = m_stream.bFlush();
    const DWORD flushReason = GetLastError();
    m_stream.Close();
    if (!flushed) {
        CopyStreamError(m_stream, error);
        Discard();
        SetLastError(flushReason);
        return false;
    }
    BOOL moved;
    DWORD reason;
    {
        CXErrorModeGuard guard;
        moved = MoveFileExW(m_szTemp, m_target.pGetText(), MOVEFILE_REPLACE_EXISTING);
        // Read before the guard's destructor runs, which could change it.
        reason = GetLastError();
    }
    if (!moved) {
        Discard();
        ReportSystemError(reason, m_target.pGetText(), error);
        return false;
    }
    // The temporary name no longer exists, so Discard has nothing to delete.
    m_bHaveTemp = false;
    return true;
}
