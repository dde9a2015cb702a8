/*
 * Passes stream calls on to one inner stream, held through a counted reference, and answers a
 * fixed failure value while there is none. bOpen is the call that can fill an empty holder by
 * itself: it takes a stream from pCreateDefaultStream, attaches it and then opens it. Attach and
 * the destructor both go through Detach, so the old reference and the created flag are dropped
 * together. bCopyTo runs the shared block loop over the holders themselves, so its reads, seeks
 * and writes pass through these same forwarding methods.
 */
#include "foundation/stream_holder.h"

#include "foundation/file_stream.h"
#include "foundation/stream_copy.h"

namespace {
constexpr uint32_t kCopyBlockBytes = 64 * 1024;
}

// During destruction the virtual call resolves to this class's Detach; an override in a derived
// class does not run here.
CStreamHolder::~CStreamHolder() {
    Detach();
}

IXStream* CStreamHolder::Attach(IXStream* stream) {
    // The old reference goes before the new one is taken, so a caller that passes in the stream
    // already held must own a reference to it.
    Detach();
    m_stream = CXCountedRef<IXStream>(stream);
    return stream;
}

void CStreamHolder::Detach() {
    m_stream.Reset();
    m_bCreated = false;
}

// A derived holder can override this to have bOpen create another kind of stream.
IXStream* CStreamHolder::pCreateDefaultStream() {
    return pNewStream<CXFileStream>();
}

bool CStreamHolder::bOpen(LPCWSTR name, DWORD access, DWORD share, DWORD creation, DWORD flags,
                          bool* created) {
    if (!m_stream) {
        IXStream* stream = pCreateDefaultStream();
        if (stream == nullptr) return false;
        Attach(stream);
        // Set after Attach, because Attach detaches first and that clears the flag.
        m_bCreated = true;
    }
    // When opening fails, a stream created above stays attached, so pGetError can still be asked
    // and the next bOpen uses the same stream.
    return m_stream->bOpen(name, access, share, creation, flags, created);
}

// Keeps the reference, so bOpen or bReopen can follow on the same stream object.
void CStreamHolder::Close() {
    if (m_stream) m_stream->Close();
}

bool CStreamHolder::bReopen(DWORD access, DWORD share, DWORD creation, DWORD flags) {
    return m_stream && m_stream->bReopen(access, share, creation, flags);
}

bool CStreamHolder::bWrite(const void* data, uint32_t bytes, uint32_t* written) {
    if (!m_stream) {
        // The count is optional; it is zeroed so that a caller who passes one does not read an old
        // value after the failure.
        if (written) *written = 0;
        return false;
    }
    return m_stream->bWrite(data, bytes, written);
}

bool CStreamHolder::bWriteAt(uint64_t position, const void* data, uint32_t bytes,
                             uint32_t* written) {
    if (!m_stream) {
        if (written) *written = 0;
        return false;
    }
    return m_stream->bWriteAt(position, data, bytes, written);
}

bool CStreamHolder::bRead(void* buffer, uint32_t bytes, uint32_t* read) {
    if (!m_stream) {
        if (read) *read = 0;
        return false;
    }
    return m_stream->bRead(buffer, bytes, read);
}

bool CStreamHolder::bReadAt(uint64_t position, void* buffer, uint32_t bytes, uint32_t* read) {
    if (!m_stream) {
        if (read) *read = 0;
        return false;
    }
    return m_stream->bReadAt(position, buffer, bytes, read);
}

bool CStreamHolder::bSeek(int64_t offset, int32_t origin) {
    return m_stream && m_stream->bSeek(offset, origin);
}

int64_t CStreamHolder::nGetSize() {
    return m_stream ? m_stream->nGetSize() : -1;
}

int64_t CStreamHolder::nSeekEnd() {
    return m_stream ? m_stream->nSeekEnd() : -1;
}

bool CStreamHolder::bFlush() {
    return m_stream && m_stream->bFlush();
}

bool CStreamHolder::bSetEnd(int64_t position, int32_t origin) {
    return m_stream && m_stream->bSetEnd(position, origin);
}

bool CStreamHolder::bGrowBy(int64_t count) {
    return m_stream && m_stream->bGrowBy(count);
}

bool CStreamHolder::nPrintfW(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    // Goes through the virtual nVPrintfW, so overriding that one method covers both forms. The
    // result waits in a local because va_end must run before the return.
    const bool written = nVPrintfW(format, args);
    va_end(args);
    return written;
}

bool CStreamHolder::nPrintfA(LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    const bool written = nVPrintfA(format, args);
    va_end(args);
    return written;
}

bool CStreamHolder::nVPrintfW(LPCWSTR format, va_list args) {
    return m_stream && m_stream->nVPrintfW(format, args);
}

bool CStreamHolder::nVPrintfA(LPCSTR format, va_list args) {
    return m_stream && m_stream->nVPrintfA(format, args);
}

bool CStreamHolder::bReadLineW(WCHAR* buffer, int32_t size, bool* truncated, uint32_t flags) {
    return m_stream && m_stream->bReadLineW(buffer, size, truncated, flags);
}

bool CStreamHolder::bReadLineA(char* buffer, int32_t size, bool* truncated, uint32_t flags) {
    return m_stream && m_stream->bReadLineA(buffer, size, truncated, flags);
}

bool CStreamHolder::bCopyTo(CStreamHolder* target, int64_t count) {
    if (target == nullptr || !m_stream) return false;
    // For a count of 100000 the first block copies 65536 bytes, leaving 34464. If the second read
    // gets a full block, the source is moved back by 31072, so it ends right after the copied
    // bytes. A target without an inner stream fails at its first write, when the source has
    // already advanced.
    return bCopyStreamBlocks(*this, *target, count, kCopyBlockBytes);
}

bool CStreamHolder::bLock(uint64_t offset, uint64_t length) {
    return m_stream && m_stream->bLock(offset, length);
}

bool CStreamHolder::bUnlock(uint64_t offset, uint64_t length) {
    return m_stream && m_stream->bUnlock(offset, length);
}

bool CStreamHolder::bLockRaw(uint64_t offset, uint64_t length) {
    return m_stream && m_stream->bLockRaw(offset, length);
}

bool CStreamHolder::bUnlockRaw(uint64_t offset, uint64_t length) {
    return m_stream && m_stream->bUnlockRaw(offset, length);
}

LPCWSTR CStreamHolder::pGetName() {
    return m_stream ? m_stream->pGetName() : nullptr;
}

uint64_t CStreamHolder::nGetPosition() {
    // 0 is also the position at the start of a stream, so it does not show whether one is held.
    return m_stream ? m_stream->nGetPosition() : 0;
}

bool CStreamHolder::bIsOpen() {
    return m_stream && m_stream->bIsOpen();
}

CXError* CStreamHolder::pGetError() {
    return m_stream ? m_stream->pGetError() : nullptr;
}

CXError* CStreamHolder::pGetLastError() {
    return m_stream ? m_stream->pGetLastError() : nullptr;
}

bool CStreamHolder::bReadLineSimpleW(WCHAR* buffer, int32_t size, bool* truncated) {
    // Calls the inner stream directly, so an override of this holder's bReadLineW has no part in
    // it.
    return m_stream && m_stream->bReadLineW(buffer, size, truncated, 0);
}

DWORD CStreamHolder::nGetAccess() {
    return m_stream ? m_stream->nGetAccess() : 0;
}
