/*
 * Saves bytes either into a memory stream or into a temporary file that replaces the target once
 * everything is written. bOpen picks the route from the name, the caller writes through the
 * holder, and bCommit or Discard ends the save. A non-empty m_temporary means that a temporary
 * file is still waiting to be moved or deleted.
 */
#include "draw/functions/save_file.h"

#include "draw/functions/save_file_name.h"
#include "foundation/file_stream.h"
#include "foundation/memory_stream.h"
#include "foundation/path_parts.h"
#include "foundation/xblob.h"
#include "foundation/xpath.h"
#include "platform/win32/files.h"
#include "platform/win32/kernel.h"
#include "vm/vm_value.h"

namespace {

// Three characters at most: the system's temporary-name scheme keeps only those.
constexpr char16_t kTemporaryPrefix[] = u"IMG";

}  // namespace

CSaveFile::~CSaveFile() {
    Discard();
}

bool CSaveFile::bOpen(LPCWSTR name, int32_t format) {
    // Ends a save still open, so that a reused object leaves no temporary file behind.
    Discard();
    m_holder.Detach();
    m_pMemory = nullptr;
    if (bIsInMemoryFileName(name)) {
        m_target = kInMemoryFileName;
        return bOpenMemory();
    }
    nAppendSaveExtension(name, format, m_target);
    return bOpenFile();
}

bool CSaveFile::bOpenMemory() {
    CXMemoryStream* const memory = pNewStream<CXMemoryStream>();
    if (memory == nullptr) return false;
    m_holder.Attach(memory);
    // An owned buffer that grows with the writes: its size is exactly what was written.
    if (!m_holder.bOpen(u"", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        CREATE_ALWAYS, FILE_FLAG_RANDOM_ACCESS, nullptr)) {
        return false;
    }
    m_pMemory = memory;
    return true;
}

bool CSaveFile::bOpenFile() {
    if (m_target.empty()) return false;
    CXPath directory;
    // The temporary file goes into the target's own folder, since MoveFileExW without
    // MOVEFILE_COPY_ALLOWED cannot move a file to another volume.
    if (GetPathDirectory(m_target.c_str(), directory) != 0) return false;
    WCHAR temporary[MAX_PATH + 1] = {};
    // Makes the (empty) temporary file; fails when the folder cannot be written.
    if (GetTempFileNameW(directory.pGetText(), kTemporaryPrefix, 0, temporary) == 0) return false;
    // Recorded before the stream is made, so that Discard deletes the file when a later step
    // fails.
    m_temporary = temporary;
    CXFileStream* const file = pNewStream<CXFileStream>();
    if (file == nullptr) return false;
    m_holder.Attach(file);
    // Reports name the file the caller asked for, not the temporary one.
    file->bSetDisplayName(m_target.c_str());
    return m_holder.bOpen(temporary, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                          FILE_FLAG_RANDOM_ACCESS, nullptr);
}

bool CSaveFile::bCommit() {
    // The file was opened without sharing, so it has to be closed before it can be moved.
    m_holder.Close();
    if (m_temporary.empty()) return bInMemory();
    if (!MoveFileExW(m_temporary.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        // Discard makes system calls that can replace the error code of the failed move.
        const DWORD reason = GetLastError();
        Discard();
        SetLastError(reason);
        return false;
    }
    m_temporary.clear();
    return true;
}

void CSaveFile::Discard() {
    m_holder.Close();
    if (m_temporary.empty()) return;
    DeleteFileW(m_temporary.c_str());
    m_temporary.clear();
}

const unsigned char* CSaveFile::pGetBytes() const {
    return m_pMemory != nullptr ? m_pMemory->pGetData() : nullptr;
}

int64_t CSaveFile::nGetByteCount() const {
    return m_pMemory != nullptr ? m_pMemory->nGetSize() : 0;
}

bool bWriteValueToFile(const CVMValue& value, CVMValue* result, LPCWSTR name, int32_t format) {
    bool written = false;
    CXBlob bytes;
    if (!bIsInMemoryFileName(name) && value.nGetBuffer(bytes) == 0 && !bytes.bIsEmpty()) {
        CSaveFile file;
        // A failed write skips bCommit; the destructor then deletes the temporary file and an
        // existing target keeps its content.
        written = file.bOpen(name, format) &&
                  file.pGetHolder()->bWrite(bytes.pGetData(),
                                            static_cast<uint32_t>(bytes.nGetSize()), nullptr) &&
                  file.bCommit();
    }
    if (result != nullptr) result->SetBoolean(written ? 1 : 0);
    return written;
}
