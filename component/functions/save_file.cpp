/*
 * Gives a save one stream to write into, whether its bytes end up in a file or in memory. bOpen
 * settles which: a file engages m_file, memory sets m_pMemory, and the other methods branch on
 * those two. The order is bOpen, writes through pGetHolder, then bCommit; a second bOpen drops the
 * earlier stream first. bWriteValueToFile runs that sequence once for a buffer.
 */
#include "component/functions/save_file.h"

#include "component/functions/save_file_name.h"
#include "foundation/memory_stream.h"
#include "foundation/xblob.h"
#include "platform/win32/files.h"
#include "vm/vm_value.h"

CSaveFile::~CSaveFile() = default;

bool CSaveFile::bOpen(LPCWSTR name, int32_t format) {
    // A file not committed is deleted with its temporary name.
    m_file.reset();
    m_memoryHolder.Detach();
    // Cleared along with the holder, so that a reused object opened on a file no longer answers
    // true from bInMemory.
    m_pMemory = nullptr;
    if (bIsInMemoryFileName(name)) {
        m_target = kInMemoryFileName;
        return bOpenMemory();
    }
    nAppendSaveExtension(name, format, m_target);
    // Empty only for a null or empty name with a format that has no extension, such as 2.
    if (m_target.empty()) return false;
    m_file.emplace();
    return m_file->bOpen(m_target.c_str(), nullptr);
}

bool CSaveFile::bOpenMemory() {
    CXMemoryStream* const memory = pNewStream<CXMemoryStream>();
    if (memory == nullptr) return false;
    m_memoryHolder.Attach(memory);
    // An owned buffer that grows with the writes: its size is exactly what was written.
    if (!m_memoryHolder.bOpen(u"", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              CREATE_ALWAYS, FILE_FLAG_RANDOM_ACCESS, nullptr)) {
        return false;
    }
    m_pMemory = memory;
    return true;
}

bool CSaveFile::bCommit() {
    if (m_file) return m_file->bCommit(nullptr);
    m_memoryHolder.Close();
    // Still false when the memory stream failed to open, because m_pMemory is set last.
    return bInMemory();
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
        written = file.bOpen(name, format) &&
                  file.pGetHolder()->bWrite(bytes.pGetData(),
                                            static_cast<uint32_t>(bytes.nGetSize()), nullptr) &&
                  file.bCommit();
    }
    if (result != nullptr) result->SetBoolean(written ? 1 : 0);
    return written;
}
