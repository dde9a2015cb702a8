// A COM stream over bytes in memory, counting its references, for the callers of the GDI+
// stand-in's stream calls (tests, fuzz targets, benchmarks).
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/com/stream.h"

namespace qx::test {

// Reads and writes share the single position at_, so bytes just written can be read back only
// after a Seek. The count starts at 1 for the owner and returns to 1 once borrowers have released
// what they took.
class MemoryStream final : public IStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    MemoryStream(const uint8_t* data, size_t size) : bytes_(data, data + size) {}

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    ULONG references() const { return refs_; }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        // One pointer serves all three interfaces, as they form a single inheritance chain. A
        // successful query adds a reference that the caller has to release; a failed one sets the
        // output to null.
        if (iid == IID_IUnknown || iid == IID_IStream || iid == IID_ISequentialStream) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The stream lives on the caller's stack; Release never deletes it.
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return --refs_; }

    HRESULT Read(void* out, ULONG bytes, ULONG* read) override {
        // The inner min keeps the subtraction from wrapping when at_ is past the end. With 10
        // bytes, a request for 4 at position 8 gives 2, and at position 15 gives 0.
        const size_t n = std::min<size_t>(bytes, bytes_.size() - std::min(at_, bytes_.size()));
        if (n > 0) std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        if (read != nullptr) *read = static_cast<ULONG>(n);
        // A short or empty read still succeeds, so callers recognise the end by the count.
        return S_OK;
    }
    HRESULT Write(const void* data, ULONG bytes, ULONG* written) override {
        // Writing overwrites in place and grows the buffer only as needed. After a seek past the
        // end the gap is filled with zeros: with 10 bytes, writing 4 at position 12 makes the size
        // 16 and bytes 10 and 11 zero.
        if (at_ + bytes > bytes_.size()) bytes_.resize(at_ + bytes);
        std::memcpy(bytes_.data() + at_, data, bytes);
        at_ += bytes;
        if (written != nullptr) *written = bytes;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        // An origin other than current or end counts from the start.
        const int64_t base = origin == STREAM_SEEK_CUR   ? static_cast<int64_t>(at_)
                             : origin == STREAM_SEEK_END ? static_cast<int64_t>(bytes_.size())
                                                         : 0;
        const int64_t target = base + move.QuadPart;
        // A target before the start fails and leaves the position unchanged; one past the end is
        // accepted.
        if (target < 0) return STG_E_INVALIDFUNCTION;
        at_ = static_cast<size_t>(target);
        if (position != nullptr) position->QuadPart = at_;
        return S_OK;
    }
    HRESULT SetSize(ULARGE_INTEGER size) override {
        // The position stays where it was, so after shrinking it may lie past the end, which Read
        // and Write both allow for.
        bytes_.resize(static_cast<size_t>(size.QuadPart));
        return S_OK;
    }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    // Writes go straight into the buffer, so there is nothing left to commit.
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG* stat, DWORD) override {
        if (stat == nullptr) return E_POINTER;
        *stat = STATSTG{};
        // Only the type and size are filled in. The rest stays zero, including the name pointer,
        // so the caller has no string to free, whatever flag it passed.
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = bytes_.size();
        return S_OK;
    }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

private:
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
    ULONG refs_ = 1;
};

}  // namespace qx::test
