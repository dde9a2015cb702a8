/*
 * Writes a file under a temporary name and puts it in the target's place only when bCommit
 * succeeds. The order is bOpen, writing through the stream, then bCommit; m_bHaveTemp records that
 * a temporary file exists that Discard still has to delete. Failures after that point and the
 * destructor all go through Discard.
 */
#include "image/library/replacing_file.h"

#include <string>

#include "foundation/error_mode_guard.h"
#include "foundation/file_stream.h"
#include "foundation/xerror.h"
#include "platform/win32/files.h"

namespace {

// Opening failures are reported at this level, as the stream's own open failures are.
constexpr int32_t kSaveErrorLevel = 2;

void ReportSystemError(DWORD code, LPCWSTR name, CXError* error) {
    if (error == nullptr) return;
    SetLastError(code);
    bSetSystemError(FALSE, error);
    error->SetLevel(kSaveErrorLevel);
    if (name != nullptr) error->nSetParam(kErrorParamFileName, name);
}

}  // namespace

CReplacingFile::~CReplacingFile() {
    Discard();
}

// The stream is closed first because it was opened without sharing, and Windows refuses to delete
// a file held that way. Repeated calls do nothing more.
void CReplacingFile::Discard() {
    m_stream.Close();
    if (!m_bHaveTemp) return;
    m_bHaveTemp = false;
    CXErrorModeGuard guard;
    DeleteFileW(m_szTemp);
}

bool CReplacingFile::bOpen(LPCWSTR target, CXError* error) {
    Discard();
    if (target == nullptr || !m_target.bSetFullPath(target) || m_target.bIsEmpty()) {
        ReportSystemError(ERROR_INVALID_NAME, target, error);
        return false;
    }
    const std::u16string full(m_target.pGetText());
    const size_t slash = full.find_last_of(u'\\');
    const std::u16string folder = slash == std::u16string::npos ? u"." : full.substr(0, slash + 1);
    {
        CXErrorModeGuard guard;
        // A unique number of 0 makes Windows create the file as well, so from here on it must be
        // renamed or deleted.
        if (GetTempFileNameW(folder.c_str(), u"qxs", 0, m_szTemp) == 0) {
            ReportSystemError(GetLastError(), target, error);
            return false;
        }
    }
    m_bHaveTemp = true;
    CXFileStream* file = pNewStream<CXFileStream>();
    if (file == nullptr) {
        ReportSystemError(ERROR_NOT_ENOUGH_MEMORY, target, error);
        Discard();
        return false;
    }
    m_stream.Attach(file);
    file->bSetDisplayName(target);
    if (!m_stream.bOpen(m_szTemp, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                        FILE_FLAG_RANDOM_ACCESS, nullptr)) {
        CXError* cause = m_stream.pGetError();
        if (error != nullptr && cause != nullptr && cause != error) {
            error->CopyAll(*cause);
            error->SetLevel(kSaveErrorLevel);
        }
        Discard();
        return false;
    }
    return true;
}

bool CReplacingFile::bCommit(CXError* error) {
    if (!m_bHaveTemp || !m_stream.bIsOpen()) return false;
    const bool flushed = m_stream.bFlush();
    m_stream.Close();
    if (!flushed) {
        CXError* cause = m_stream.pGetError();
        if (error != nullptr && cause != nullptr && cause != error) {
            error->CopyAll(*cause);
            error->SetLevel(kSaveErrorLevel);
        }
        Discard();
        return false;
    }
    BOOL moved;
    DWORD code;
    {
        CXErrorModeGuard guard;
        moved = MoveFileExW(m_szTemp, m_target.pGetText(), MOVEFILE_REPLACE_EXISTING);
        // Read before the guard's destructor runs, which could replace the thread's last error.
        code = GetLastError();
    }
    if (!moved) {
        ReportSystemError(code, m_target.pGetText(), error);
        Discard();
        return false;
    }
    m_bHaveTemp = false;
    return true;
}
