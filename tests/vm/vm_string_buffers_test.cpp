// The module's strings on the VM's own allocator: the buffers the VM sees.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/vm_links.h"
#include "foundation/xblob.h"
#include "foundation/xstring.h"
#include "foundation/xstring_a.h"
#include "host/vm/vm_host.h"

namespace {

using qxhost::StringAllocator;

// Each test runs with the global string allocator pointing at the VM's, and TearDown compares the
// live buffer count with the one SetUp took. The strings are locals of the test body, so they are
// destroyed before that comparison; one kept in the fixture would still hold its buffer then.
class VMStringBuffers : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = gpVMStringAllocator;
        gpVMStringAllocator = &allocator();
        live_ = allocator().LiveBuffers();
    }
    void TearDown() override {
        EXPECT_EQ(allocator().LiveBuffers(), live_) << "every buffer went back to the VM";
        gpVMStringAllocator = saved_;
    }
    static StringAllocator& allocator() { return qxhost::Vm().Allocator(); }

    IVMStringAllocator* saved_ = nullptr;
    int64_t live_ = 0;
};

TEST_F(VMStringBuffers, TheVMSeesTheHeaderTheModuleWrote) {
    CXString text(u"abc");
    void* data = const_cast<WCHAR*>(text.pGetText());
    ASSERT_TRUE(allocator().Owns(data));
    // The header is read in place, so the later checks on it see the count change as shared joins
    // and leaves the buffer.
    const qxhost::StringBufferHeader* header = StringAllocator::Header(data);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->flags, 0);
    EXPECT_EQ(header->referenceCount, 1);
    // Three 2-byte characters make 6 bytes. The terminator is in neither count, although the
    // comparison of 8 bytes below shows it is there.
    EXPECT_EQ(header->capacityBytes, 6);
    EXPECT_EQ(header->lengthBytes, 6);
    EXPECT_EQ(std::memcmp(data, u"abc", 8), 0) << "characters and the zero terminator";

    CXString shared = text;
    EXPECT_EQ(header->referenceCount, 2) << "sharing copies no characters";
    EXPECT_EQ(shared.pGetText(), text.pGetText());

    // Both strings point at one buffer here, so the append has to move shared to its own buffer
    // first, or text would change too.
    shared.nAppend(u"d");
    EXPECT_EQ(header->referenceCount, 1) << "writing took a private copy";
    EXPECT_NE(shared.pGetText(), text.pGetText());
}

TEST_F(VMStringBuffers, EightBitAndBlobBuffersCarryTheSameHeader) {
    CXStringA narrow("xy");
    const qxhost::StringBufferHeader* header =
        StringAllocator::Header(const_cast<char*>(narrow.pGetText()));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->lengthBytes, 2);
    EXPECT_EQ(narrow.pGetText()[2], '\0');

    CXBlob blob;
    const unsigned char bytes[3] = {1, 2, 3};
    ASSERT_EQ(blob.nAssign(bytes, 3), 0);
    header = StringAllocator::Header(blob.pGetData());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->lengthBytes, 3);
    EXPECT_EQ(header->capacityBytes, 3);
}

TEST_F(VMStringBuffers, AllocatorFailuresReachTheCaller) {
    // With one failure armed, nAssign has to pass on the allocator's own code and leave the text
    // empty.
    allocator().FailNextAllocations(1);
    CXString text;
    EXPECT_EQ(text.nAssign(u"abc"), qxhost::kAllocatorOutOfMemory);
    EXPECT_EQ(text.nGetLength(), 0);
    allocator().ResetCounters();
}

}  // namespace
