// The session of a process, and the hook that lets tests pick it.
#include "platform/win32/session.h"

#include <gtest/gtest.h>

#include "platform/win32/kernel.h"

namespace {

TEST(ProcessSession, CurrentProcessIsInSessionOneUnlessSet) {
    // 99 is no session used here, so reading 1 proves that the call wrote its output.
    DWORD session = 99;
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    EXPECT_EQ(session, 1u);

    QxSetSessionId(0);
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    EXPECT_EQ(session, 0u);
    // The setting outlasts this test, so it is put back to 1 for those that run later in the
    // process.
    QxSetSessionId(1);
}

TEST(ProcessSession, RefusesMissingProcessAndOutput) {
    DWORD session = 99;
    SetLastError(0);
    EXPECT_FALSE(ProcessIdToSessionId(0x7FFFFFF0, &session));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A refused call leaves the output as it was.
    EXPECT_EQ(session, 99u);
    EXPECT_FALSE(ProcessIdToSessionId(0, &session));
    EXPECT_FALSE(ProcessIdToSessionId(GetCurrentProcessId(), nullptr));
}

}  // namespace
