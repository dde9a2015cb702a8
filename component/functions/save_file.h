// CSaveFile: the stream a save writes into. For the name "*EN MEMOIRE*" a memory stream whose
// bytes are the answer; otherwise a temporary file in the target's folder that replaces the
// target only when the save is committed, so that a failed save leaves an existing file as it
// was and leaves no partial file behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/replacing_file.h"
#include "foundation/stream_holder.h"
#include "platform/win32/types.h"

class CVMValue;
class CXMemoryStream;

class CSaveFile {
public:
    CSaveFile() = default;
    // Closes the stream; a temporary file that was not committed is deleted.
    ~CSaveFile();
    CSaveFile(const CSaveFile&) = delete;
    CSaveFile& operator=(const CSaveFile&) = delete;

    // Opens the stream for `name` completed with the format's extension. False when the file
    // cannot be made: the holder's stream then carries its own error when it has one.
    bool bOpen(LPCWSTR name, int32_t format);
    // Closes the stream; a file then replaces the target. False (the target untouched, the
    // system's reason in the last error) when the target cannot be replaced.
    bool bCommit();

    CStreamHolder* pGetHolder() { return m_file ? m_file->pGetStream() : &m_memoryHolder; }
    bool bInMemory() const { return m_pMemory != nullptr; }
    // The target's completed name ("*EN MEMOIRE*" itself in memory).
    LPCWSTR pGetName() const { return m_target.c_str(); }
    // In memory: exactly the bytes written (null and 0 for a file).
    const unsigned char* pGetBytes() const;
    int64_t nGetByteCount() const;

private:
    bool bOpenMemory();

    CStreamHolder m_memoryHolder;
    CXMemoryStream* m_pMemory = nullptr;  // the holder's stream in memory (the holder owns it)
    std::optional<CReplacingFile> m_file;
    std::u16string m_target;
};

// A value's bytes (a buffer) written unchanged, in one write, to `name` completed with the
// format's extension; `result` becomes the boolean of the success. No bytes, or the name
// "*EN MEMOIRE*", give false.
bool bWriteValueToFile(const CVMValue& value, CVMValue* result, LPCWSTR name, int32_t format);
